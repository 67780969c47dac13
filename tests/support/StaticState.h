#pragma once

#include <gtest/gtest.h>

namespace testing_support {

/// Puts the game's static state back as the program starts: every class with statics registers
/// its reset with StaticResets from its own source file, and this calls each of them.
void resetAllStatics();

/// Resets the static state before and after every test of the program, so no test sees what
/// another left behind. The shared test main installs it.
class StaticStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override { resetAllStatics(); }
    void OnTestEnd(const testing::TestInfo& /*test*/) override { resetAllStatics(); }
};

}  // namespace testing_support
