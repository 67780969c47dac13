#include <gtest/gtest.h>

#include <optional>

#include "core/ServiceSlots.h"
#include "engine/app/App.h"
#include "support/TestApp.h"

namespace {

// The static helpers reach the app through the game state it carries, whether or not any
// manager has been published in a slot yet.
TEST(ServiceSlotsTest, TheHostIsTheAppCarryingTheCurrentGameState) {
    EXPECT_EQ(ServiceSlots::host(), nullptr) << "no app carries the test's own state";
    std::optional<testing_support::TestApp> test;
    test.emplace();
    ASSERT_FALSE(ServiceSlots::Pool());
    ASSERT_FALSE(ServiceSlots::resourceLoadManager());
    EXPECT_EQ(ServiceSlots::host(), &test->app().runtime()) << "with every slot still empty";
    test.reset();
    EXPECT_EQ(ServiceSlots::host(), nullptr) << "the app's state went with it";
}

}  // namespace
