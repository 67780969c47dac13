// The countdown: its clock text, its draining bar, its reset request and its run-out.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/TemplateLoader.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "settings/SettingsWorld.h"
#include "ui/cd.h"

namespace {

TEST(FormatTimeTest, WholeSecondsWithHalvesToEven) {
    struct Case {
        float seconds;
        const char* expected;
    };
    const Case cases[] = {
        {7200, "02:00:00"},
        {3600, "01:00:00"},
        {3599.4f, "59:59"},
        {65, "01:05"},
        {59.5f, "01:00"},
        {58.5f, "00:58"},
        {0.4f, "00:00"},
        {0.5f, "00:00"},
        {1.5f, "00:02"},
        {0, "00:00"},
        {-3, "00:00"},
        // Whole days are dropped.
        {86400 + 65, "01:05"},
        {90000, "01:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cd::FormatTime(c.seconds), c.expected) << c.seconds;
    }
}

// The countdown of the settings page, and others placed beside it as a template would.
class cdTest : public SettingsWorld {
protected:
    /// The page's own countdown.
    cd& pageCountdown() { return *object("bg/Tran_cd")->getComponent<cd>(); }

    cd& placeCountdown(const std::string& name) {
        auto loaded = engine::TemplateLoader::load(
            name,
            R"({"name": "Clock", "components": [{"type": "cd", "image": "Bar", "text": "Time"}],
                      "children": [{"name": "Bar", "components": [{"type": "Image"}]},
                                   {"name": "Time", "components": [{"type": "Text"}]}]})",
            app->app().runtime().componentTypes(), {});
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        engine::SceneObject& clock = object("bg")->addChild(loaded.value()->clone());
        clock.setName(name);
        return *clock.getComponent<cd>();
    }

    const engine::Text& clockText() {
        return *object("bg/Tran_cd/Txt_time")->getComponent<engine::Text>();
    }
    const engine::Image& bar() {
        return *object("bg/Tran_cd/Img_bar")->getComponent<engine::Image>();
    }
};

TEST_F(cdTest, TheSettingsPageCountsDownTwoHours) {
    // Installed before the page opens, because opening is what starts the countdown and logs its
    // line.
    engine::LogCapture log;
    ASSERT_NE(openPage(), nullptr);
    cd& countdown = pageCountdown();
    EXPECT_EQ(log.count("开始计时"), 1);
    EXPECT_TRUE(countdown.isCooling);
    EXPECT_EQ(countdown.timeCD, 7200);

    const float before = countdown.timeCount;
    // Sixty frames make up about one second of game time, which the 0.02 tolerance relies on.
    app->frames(60);
    EXPECT_NEAR(before - countdown.timeCount, 1.0, 0.02);
    EXPECT_EQ(clockText().text(), cd::FormatTime(countdown.timeCount));
    // About 7199 seconds are left, shown as 01:59:59 or close to it; comparing four characters
    // keeps the test independent of the exact second.
    EXPECT_EQ(clockText().text().substr(0, 4), "01:5");
    EXPECT_NEAR(bar().fillAmount(), countdown.timeCount / 7200.0, 1e-5);
}

TEST_F(cdTest, RunningOutClosesTheSettingsPageAndFreesTheBoard) {
    ASSERT_NE(openPage(), nullptr);
    cd& countdown = pageCountdown();
    GameMain::if_game_over() = true;
    countdown.timeCount = 0.25f;
    app->frames(20);
    EXPECT_FALSE(countdown.isCooling);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
    EXPECT_FALSE(GameMain::if_game_over());
    EXPECT_FALSE(object("bg/Tran_cd/Img_bar")->activeSelf());
    EXPECT_FALSE(object("bg/Tran_cd/Txt_time")->activeSelf());
    EXPECT_EQ(clockText().text(), "00:00");
}

TEST_F(cdTest, OneCountdownTakesAResetAndAFinishedOneStaysStopped) {
    ASSERT_NE(openPage(), nullptr);
    cd& first = pageCountdown();
    cd& second = placeCountdown("Second");
    app->frames(1);
    first.timeCount = 100;
    second.timeCount = 100;
    engine::LogCapture log;
    cd::resettime() = true;
    app->frames(1);
    EXPECT_EQ(log.count("时间重置了"), 1);
    EXPECT_FALSE(cd::resettime());
    EXPECT_NEAR(first.timeCount, 7200, 0.1);
    EXPECT_NEAR(second.timeCount, 100, 0.1);

    first.timeCount = 0.01f;
    app->frames(2);
    ASSERT_FALSE(first.isCooling);
    // Its run-out closed the page it sits on; the player opens it again.
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    cd::resettime() = true;
    app->frames(3);
    EXPECT_EQ(first.timeCount, 7200);
    EXPECT_FALSE(first.isCooling) << "a reset does not start a finished countdown again";
}

}  // namespace
