// Pages over the board come up whole on their first frame, with only their backdrop dimming
// in, and take the remote's keys at once; the tip page's picture shows while it fades.

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/PageWorld.h"
#include "game/Page_Exit.h"
#include "game/Page_JoystickTip.h"

namespace {

// A missing object or group counts as fully opaque. A check for 1 therefore passes without any
// group, while a check for less than 1 proves that the object and its group exist.
float groupAlpha(const engine::SceneObject* object) {
    const auto* group = object != nullptr ? object->getComponent<engine::CanvasGroup>() : nullptr;
    return group != nullptr ? group->alpha() : 1;
}

// The click steps a single frame, so the alpha checks see the page exactly as it first appears.
TEST_F(PageWorld, ThePageOverTheBoardIsWholeOnItsFirstFrameAndTakesOkAtOnce) {
    Page_Exit* exitPage = loadPage<Page_Exit>();
    ASSERT_NE(exitPage, nullptr);
    startGame();
    click("Tran_Game/panel/funbutton/btn_task0");  // opens the exit page, one frame on
    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    engine::SceneObject& visual = *exitPage->mUIShowObj;
    EXPECT_FLOAT_EQ(groupAlpha(&visual), 1);
    EXPECT_FLOAT_EQ(groupAlpha(visual.find("bg")), 1) << "the panel shows whole at once";
    EXPECT_LT(groupAlpha(visual.find("Mask")), 1) << "the backdrop is still dimming in";
    EXPECT_EQ(focusedObject(), &exitPage->Btn_Continue->sceneObject());

    // Sent with one frame instead of through press(), which steps two, so that the key lands while
    // the backdrop is still dimming.
    input().pressKey(engine::KeyCode::RemoteSelect);
    app->frames(1);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>()) << "OK during the fade acts";
}

TEST_F(PageWorld, TheTipPageShowsItsPictureWhileItFadesAndStaysUnopened) {
    engine::LogCapture log;
    UIManager::addUIToRoot<Page_JoystickTip>("gameui/Page_JoystickTip");
    auto* tip = UIManager::_getUIUnderRoot<Page_JoystickTip>();
    ASSERT_TRUE(app->runUntil([tip] { return tip->bShowUILoaded(); }));
    // A quarter of a second lands inside the fade, after the template is in and before the game
    // page opens.
    app->app().runFor(0.25);
    engine::SceneObject* hint = tip->mUIShowObj->find("Txt_Remote");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->activeInHierarchy()) << "the picture is on screen during the fade";
    EXPECT_FALSE(tip->sceneObject().activeSelf()) << "the page itself is not opened";
    EXPECT_NE(UIManager::mCurOpenUI().get(), tip);

    // The log line for the game page opening marks the end of the tip; the count must be exactly
    // one.
    ASSERT_TRUE(app->runUntil([&log] { return log.count("打开了Page_Game") == 1; }));
    EXPECT_FALSE(hint->activeInHierarchy()) << "the picture goes with the fade";
    // The visual may hang elsewhere while it fades, so its parent is checked once the fade is
    // over.
    EXPECT_EQ(tip->mUIShowObj->parent(), &tip->sceneObject()) << "back under its page";
}

TEST_F(PageWorld, TheAgreementPromptComesInAndMeltsAwayLikeAPage) {
    UIManager::openUI<Page_Game>();
    // The wait stops on the first frame that shows the prompt, which is why its alpha can be
    // expected strictly between 0 and 1.
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";
    engine::SceneObject* prompt = child("Tran_Begin/Tips");
    EXPECT_GT(groupAlpha(prompt), 0) << "the prompt shows on its first frame";
    EXPECT_LT(groupAlpha(prompt), 1) << "and is still coming in";
    EXPECT_EQ(focused(), "YES");

    input().pressKey(engine::KeyCode::RemoteSelect);
    app->frames(1);
    EXPECT_FALSE(shown("Tran_Begin/Tips")) << "OK agrees while the prompt comes in";
    EXPECT_TRUE(shown("Tran_Begin/Button"));
    // A weak reference empties when its object is destroyed, so the last check proves that the
    // afterimage is gone and not merely hidden.
    const engine::Weak<engine::SceneObject> afterimage =
        UIManager::_mUIRoot()->find("Tips(Afterimage)");
    ASSERT_TRUE(afterimage) << "the prompt's picture melts away";
    // The cast drops any part of a frame, and the two extra frames make up for it.
    app->frames(static_cast<int>(UIManager::kCloseSeconds * 60) + 2);
    EXPECT_FALSE(afterimage);
}

}  // namespace
