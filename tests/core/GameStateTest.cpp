/*
 * Checks the lifetime rules of GameState, which makes each part on first request, by type. The
 * newest living state is the current one, and the parts of a state end in reverse order of their
 * making. Small local types serve as parts, one of them reporting its own destruction.
 */
#include "core/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Counter {
    int value = 0;
};

struct Label {
    std::string text = "start";
};

// Records its own end, and reads a neighbour while it ends, as a manager's teardown may.
struct EndWatcher {
    // Static, because a part is built by the state with no arguments; null switches the recording
    // off.
    static inline std::vector<std::string>* ends = nullptr;
    std::string name = "watcher";
    ~EndWatcher() {
        if (ends != nullptr) {
            ends->push_back(name + " saw " + GameState::current().part<Label>().text);
        }
    }
};

TEST(GameStateTest, EachStateHasItsOwnPartsWithTheirDefaults) {
    GameState first;
    first.part<Counter>().value = 5;
    first.part<Label>().text = "changed";
    {
        GameState second;
        EXPECT_EQ(&GameState::current(), &second) << "the newest live state is current";
        EXPECT_EQ(second.part<Counter>().value, 0);
        EXPECT_EQ(second.part<Label>().text, "start");
        second.part<Counter>().value = 9;
    }
    EXPECT_EQ(&GameState::current(), &first) << "the older state is current again";
    EXPECT_EQ(first.part<Counter>().value, 5);
    EXPECT_EQ(first.part<Label>().text, "changed");
}

TEST(GameStateTest, AStateThatEndsOutOfOrderLeavesTheNewestCurrent) {
    // Held by pointer so that it can end before the newer state, which plain scopes would not
    // allow.
    auto older = std::make_unique<GameState>();
    GameState newer;
    older.reset();
    EXPECT_EQ(&GameState::current(), &newer);
}

TEST(GameStateTest, PartsEndNewestFirstWhileTheirStateIsStillCurrent) {
    std::vector<std::string> ends;
    EndWatcher::ends = &ends;
    {
        GameState state;
        // Made before the watcher, so it must still be there when the watcher's destructor reads
        // it.
        state.part<Label>().text = "kept";
        state.part<EndWatcher>();
    }
    // Cleared before the vector goes out of scope, so that no later watcher writes to it.
    EndWatcher::ends = nullptr;
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0], "watcher saw kept") << "the watcher, made last, ends before the label";
}

}  // namespace
