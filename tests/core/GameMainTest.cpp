/*
 * Checks two questions the game asks at start-up: whether loads are pending, by a counter, and
 * whether this is the first run, by a stored flag. The flag is read from the running app's
 * settings, so its tests depend on whether a TestApp is alive.
 */
#include <gtest/gtest.h>

#include "core/GameMain.h"
#include "engine/store/SettingsStore.h"
#include "support/TestApp.h"

namespace {

TEST(GameMainTest, LoadingDataOnlyWhileLoadsArePending) {
    struct Case {
        int loadNum;
        bool loading;
    };
    // Only counts above zero mean loading; a counter that has dropped below zero reads as
    // finished.
    const Case cases[] = {{0, false}, {-1, false}, {-5, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        GameMain::LoadNum() = c.loadNum;
        EXPECT_EQ(GameMain::LoadingData(), c.loading) << "LoadNum " << c.loadNum;
    }
}

TEST(GameMainTest, IsFirstFollowsTheStoredFlag) {
    testing_support::TestApp test;
    engine::SettingsStore& store = test.hostGameServices().app().runtime().settings();

    EXPECT_TRUE(GameMain::isFirst()) << "fresh install";

    store.setInt("isFirst", 1);
    EXPECT_FALSE(GameMain::isFirst());
    store.setInt("isFirst", -3);
    EXPECT_FALSE(GameMain::isFirst()) << "any non-zero value means the tip was seen";
    store.setInt("isFirst", 0);
    EXPECT_TRUE(GameMain::isFirst());

    store.setInt("isFirst", 1);
    store.deleteKey("isFirst");
    EXPECT_TRUE(GameMain::isFirst()) << "after the value is removed";

    // The key is used as it is, without the prefix of the game's own stored values.
    store.setInt("Player00_isFirst", 1);
    // "isFirst" was deleted above, so only the prefixed key is set, and it must not count.
    EXPECT_TRUE(GameMain::isFirst());
}

TEST(GameMainTest, IsFirstWithoutARunningAppCountsAsAFirstRun) {
    // Guards the precondition: an app left running would supply a store, and the fallback would go
    // untested.
    ASSERT_EQ(engine::App::current(), nullptr);
    EXPECT_TRUE(GameMain::isFirst());
}

}  // namespace
