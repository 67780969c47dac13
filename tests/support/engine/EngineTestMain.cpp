#include <gtest/gtest.h>

#include "engine/render/FontLocator.h"

namespace {

/// Puts the engine's statics back around each test, so no test sees what another left behind.
/// The game's tests reset these along with the game's own (support/StaticState.h).
class EngineStaticsReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        engine::FontLocator::resetStatics();
    }
    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        engine::FontLocator::resetStatics();
    }
};

}  // namespace

// The main of every engine test program: GoogleTest with the engine's statics reset around
// each test.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new EngineStaticsReset);
    return RUN_ALL_TESTS();
}
