// The tip page: its fades decide when the game page first opens, and it records the first run.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "game/PageWorld.h"
#include "game/Page_JoystickTip.h"

namespace {

// Loads the tip page without opening it and steps the clock across its half-second fade, once for
// each stored state of "isFirst". When the fade ends, the game page opens and a first run is
// recorded as 1, while a later run's value stays as it was.
struct FirstRunCase {
    const char* name;
    // An empty optional leaves the key absent, which is a different start from a stored 0 although
    // both count as a first run.
    std::optional<int> storedBefore;
    int storedAfter;

    // GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes.
    friend void PrintTo(const FirstRunCase& c, std::ostream* out) { *out << c.name; }
};

class Page_JoystickTipTest : public PageWorld, public testing::WithParamInterface<FirstRunCase> {};

TEST_P(Page_JoystickTipTest, OpensTheGameHalfASecondAfterLoadingAndRecordsTheFirstRun) {
    const FirstRunCase& c = GetParam();
    if (c.storedBefore) {
        store().setInt("isFirst", *c.storedBefore);
    }
    engine::LogCapture log;
    UIManager::addUIToRoot<Page_JoystickTip>("gameui/Page_JoystickTip");
    auto* tip = UIManager::_getUIUnderRoot<Page_JoystickTip>();
    ASSERT_TRUE(app->runUntil([tip] { return tip->bShowUILoaded(); }));
    EXPECT_FALSE(tip->sceneObject().activeSelf()) << "the tip page is never opened";

    app->app().runFor(0.45);
    EXPECT_EQ(log.count("打开了Page_Game"), 0) << "too early: the fade takes half a second";
    // Nothing is written before the fade ends, so the key exists only if the test stored it.
    EXPECT_EQ(store().hasKey("isFirst"), c.storedBefore.has_value());

    // Brings the total to 0.60 s, just past the half second.
    app->app().runFor(0.15);
    EXPECT_EQ(log.count("打开了Page_Game"), 1);
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Game>());
    // The default of -1 matches no expected value, so a missing key fails the check.
    EXPECT_EQ(store().getInt("isFirst", -1), c.storedAfter);
    ASSERT_TRUE(tip->Img_Tips);
    EXPECT_FLOAT_EQ(tip->Img_Tips->color().a, 0) << "the picture has faded out";

    app->app().runFor(1.0);
    EXPECT_EQ(log.count("打开了Page_Game"), 1) << "the game page is opened once";
}

INSTANTIATE_TEST_SUITE_P(Runs, Page_JoystickTipTest,
                         testing::Values(FirstRunCase{"FreshInstall", std::nullopt, 1},
                                         FirstRunCase{"StoredZeroIsAFirstRun", 0, 1},
                                         FirstRunCase{"LaterRunLeavesTheValue", 7, 7}),
                         [](const testing::TestParamInfo<FirstRunCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
