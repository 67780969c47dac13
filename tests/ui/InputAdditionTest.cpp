// The Back key: on the game page, the title screen included, it opens the exit page; on a
// page over it, it goes back the way that page's own button does.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/StartupWorld.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

// Starts the game as a run of the program does and hands each test the title screen, already
// shown.
class InputAdditionTest : public StartupWorld {
protected:
    void SetUp() override {
        StartupWorld::SetUp();
        start();
        // The page is registered, loaded and shown on different frames, so all three are awaited.
        // The null test comes first because the other conditions mean nothing before the page
        // exists.
        ASSERT_TRUE(app->runUntil([] {
            const Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
            return page != nullptr && page->bShowUILoaded() &&
                   UIManager::checkTargetUIActive<Page_Game>();
        })) << "the title screen never showed";
        app->frames(2);
    }

    // The key goes through the engine's input stage, so the answer comes while the next frames run
    // and not inside pressKey.
    void back() {
        app->app().runtime().stage<engine::Input>()->pressKey(engine::KeyCode::Escape);
        app->frames(2);
    }

    // Gives an empty name while no page is current, so callers can compare without a null check.
    std::string currentPage() {
        const UIBase* page = UIManager::mCurOpenUI().get();
        return page == nullptr ? "" : page->sceneObject().name();
    }
};

TEST_F(InputAdditionTest, BackOnTheTitleScreenOpensTheExitPage) {
    ASSERT_EQ(currentPage(), "Page_Game");
    back();
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_EQ(currentPage(), "Page_Exit");
}

TEST_F(InputAdditionTest, BackOnAPageOverTheGameGoesBackToTheGame) {
    struct Case {
        const char* page;
        std::function<void()> open;
        std::function<bool()> shown;
    };
    // The cases share one running game; each must end on Page_Game, since the next one opens its
    // page from there.
    const Case cases[] = {
        {"Page_Exit (continue)", [] { UIManager::openUI<Page_Exit>(); },
         [] { return UIManager::checkTargetUIActive<Page_Exit>(); }},
        {"Page_End (返回)", [] { UIManager::openUI<Page_End>(); },
         [] { return UIManager::checkTargetUIActive<Page_End>(); }},
        {"Page_Setting (exit)", [] { UIManager::openUI<Page_Setting>(); },
         [] { return UIManager::checkTargetUIActive<Page_Setting>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        c.open();
        // Back is pressed only once the page is both shown and current; earlier, the key could
        // still be answered for Page_Game.
        ASSERT_TRUE(app->runUntil([&] { return c.shown() && currentPage() != "Page_Game"; }));
        back();
        ASSERT_TRUE(app->runUntil([&] { return currentPage() == "Page_Game"; }));
        EXPECT_FALSE(c.shown()) << "the page closed";
        // One press must be answered once: a second answer, given for the game page just
        // uncovered, would open the exit page.
        EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>()) << "and no exit page opened";
        EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Game>());
    }
}

}  // namespace
