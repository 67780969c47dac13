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

// A countdown on the open settings page, as a template places one.
class cdTest : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        cd::resetStatics();
        ASSERT_NE(openPage(), nullptr);
    }
    void TearDown() override {
        cd::resetStatics();
        SettingsWorld::TearDown();
    }

    cd& placeCountdown(const std::string& name) {
        auto loaded = engine::TemplateLoader::load(
            name,
            R"({"name": "Clock", "components": [{"type": "cd", "image": "Bar", "text": "Time"}],
                      "children": [{"name": "Bar", "components": [{"type": "Image"}]},
                                   {"name": "Time", "components": [{"type": "Text"}]}]})",
            app->app().componentTypes(), {});
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        engine::SceneObject& clock = object("bg")->addChild(loaded.value()->clone());
        clock.setName(name);
        return *clock.getComponent<cd>();
    }

    const engine::Text& clockText(const std::string& name) {
        return *object("bg/" + name + "/Time")->getComponent<engine::Text>();
    }
    const engine::Image& bar(const std::string& name) {
        return *object("bg/" + name + "/Bar")->getComponent<engine::Image>();
    }
};

TEST_F(cdTest, StartsAtTwoHoursAndDrains) {
    engine::LogCapture log;
    cd& countdown = placeCountdown("Clock");
    app->frames(1);
    EXPECT_EQ(log.count("开始计时"), 1);
    EXPECT_TRUE(countdown.isCooling);
    EXPECT_EQ(countdown.timeCD, 7200);
    EXPECT_EQ(clockText("Clock").text(), "02:00:00");

    app->frames(59);
    EXPECT_NEAR(countdown.timeCount, 7199, 0.05);
    EXPECT_EQ(clockText("Clock").text(), "01:59:59");
    EXPECT_NEAR(bar("Clock").fillAmount(), 7199.0 / 7200.0, 1e-4);
}

TEST_F(cdTest, RunningOutClosesTheSettingsPageAndFreesTheBoard) {
    cd& countdown = placeCountdown("Clock");
    app->frames(1);
    GameMain::if_game_over = true;
    countdown.timeCount = 0.25f;
    app->frames(20);
    EXPECT_FALSE(countdown.isCooling);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
    EXPECT_FALSE(GameMain::if_game_over);
    EXPECT_FALSE(object("bg/Clock/Bar")->activeSelf());
    EXPECT_FALSE(object("bg/Clock/Time")->activeSelf());
    EXPECT_EQ(clockText("Clock").text(), "00:00");
}

TEST_F(cdTest, OneCountdownTakesAResetAndAFinishedOneStaysStopped) {
    cd& first = placeCountdown("First");
    cd& second = placeCountdown("Second");
    app->frames(1);
    first.timeCount = 100;
    second.timeCount = 100;
    engine::LogCapture log;
    cd::resettime = true;
    app->frames(1);
    EXPECT_EQ(log.count("时间重置了"), 1);
    EXPECT_FALSE(cd::resettime);
    EXPECT_NEAR(first.timeCount, 7200, 0.1);
    EXPECT_NEAR(second.timeCount, 100, 0.1);

    first.timeCount = 0.01f;
    app->frames(2);
    ASSERT_FALSE(first.isCooling);
    // Its run-out closed the page it sits on; the player opens it again.
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    cd::resettime = true;
    app->frames(3);
    EXPECT_EQ(first.timeCount, 7200);
    EXPECT_FALSE(first.isCooling) << "a reset does not start a finished countdown again";
}

}  // namespace
