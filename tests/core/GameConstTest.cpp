/*
 * Checks the sprite path built from skin name and tile value, and the single handler that runs
 * when the skin changes. The skin name and the handler are static state reached through
 * reference-returning functions, so the tests assign to them directly. UpdateSkin sets the name
 * first and then runs the handler, if there is one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/GameConst.h"

namespace {

TEST(GameConstTest, SpriteIconIsSkinSlashDecimalValue) {
    struct Case {
        const char* skin;
        int value;
        const char* expected;
    };
    // The extremes show that sign and all digits are kept, and the empty skin that the slash
    // stays.
    const Case cases[] = {
        {"def", 2, "def/2"},
        {"def", 64, "def/64"},
        {"def", 4096, "def/4096"},
        {"def", 0, "def/0"},
        {"def", -8, "def/-8"},
        {"def", INT_MIN, "def/-2147483648"},
        {"def", INT_MAX, "def/2147483647"},
        {"neon", 2, "neon/2"},
        {"", 16, "/16"},
    };
    for (const Case& c : cases) {
        GameConst::SkinName() = c.skin;
        EXPECT_EQ(GameConst::GetSpriteIcon(c.value), c.expected) << c.skin << " " << c.value;
    }
}

TEST(GameConstTest, UpdateSkinRunsTheHandlerOnceWithTheNewName) {
    std::vector<std::string> seen;
    // Reads the name inside the handler, which proves that it was already changed when the handler
    // ran.
    GameConst::UpdateSkinEvent() = [&] { seen.push_back(GameConst::SkinName()); };

    GameConst::UpdateSkin("neon");

    EXPECT_EQ(seen, std::vector<std::string>{"neon"});
    EXPECT_EQ(GameConst::GetSpriteIcon(2), "neon/2");
}

TEST(GameConstTest, UpdateSkinWithoutHandlerOnlyChangesTheName) {
    GameConst::UpdateSkin("wood");
    EXPECT_EQ(GameConst::SkinName(), "wood");
    EXPECT_FALSE(GameConst::UpdateSkinEvent());
}

// The event holds one handler: assigning a new one replaces the old.
TEST(GameConstTest, AssignedHandlerReplacesThePreviousOne) {
    int first = 0;
    int second = 0;
    GameConst::UpdateSkinEvent() = [&] { ++first; };
    GameConst::UpdateSkinEvent() = [&] { ++second; };

    GameConst::UpdateSkin("neon");

    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// A handler that removes itself while it runs must not pull its own code from under itself.
TEST(GameConstTest, HandlerMayClearItselfWhileRunning) {
    int calls = 0;
    std::string captured = "kept alive by the handler";
    // The string is captured by copy and so lives inside the handler. Reading it after the slot is
    // cleared works only if UpdateSkin keeps the running handler alive.
    GameConst::UpdateSkinEvent() = [&calls, captured] {
        GameConst::UpdateSkinEvent() = nullptr;
        ++calls;
        EXPECT_EQ(captured, "kept alive by the handler");
    };

    GameConst::UpdateSkin("neon");
    // Finds no handler any more, so the count stays at 1 while the name still changes.
    GameConst::UpdateSkin("def");

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GameConst::SkinName(), "def");
}

}  // namespace
