#include <gtest/gtest.h>

#include "support/StaticState.h"

// The main of every test program: GoogleTest with the static state reset around each test.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new testing_support::StaticStateReset);
    return RUN_ALL_TESTS();
}
