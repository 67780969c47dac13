// The Back key: on the game page, the title screen included, it opens the exit page; on any
// other page it does nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/StartupWorld.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"
#include "ui/TVInput.h"

namespace {

class InputAdditionTest : public StartupWorld {
protected:
    void SetUp() override {
        StartupWorld::SetUp();
        TVInput::resetStatics();
        start();
        ASSERT_TRUE(app->runUntil([] {
            const Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
            return page != nullptr && page->bShowUILoaded() &&
                   UIManager::checkTargetUIActive<Page_Game>();
        })) << "the title screen never showed";
        app->frames(2);
    }

    void back() {
        app->app().stage<engine::Input>()->pressKey(engine::KeyCode::Escape);
        app->frames(2);
    }

    std::string currentPage() {
        const UIBase* page = UIManager::mCurOpenUI.get();
        return page == nullptr ? "" : page->sceneObject().name();
    }
};

TEST_F(InputAdditionTest, BackOnTheTitleScreenOpensTheExitPage) {
    ASSERT_EQ(currentPage(), "Page_Game");
    back();
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_EQ(currentPage(), "Page_Exit");
}

TEST_F(InputAdditionTest, BackOnAnyOtherPageOpensNothing) {
    struct Case {
        const char* page;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Page_Exit", [] { UIManager::openUI<Page_Exit>(); }},
        {"Page_End", [] { UIManager::openUI<Page_End>(); }},
        {"Page_Setting", [] { UIManager::openUI<Page_Setting>(); }},
    };
    for (const Case& c : cases) {
        c.open();
        ASSERT_TRUE(app->runUntil([&] { return currentPage() == c.page; })) << c.page;
        const size_t open = UIManager::_SuperpositionUIList.size();
        const bool exitShown = UIManager::checkTargetUIActive<Page_Exit>();
        back();
        EXPECT_EQ(currentPage(), c.page);
        EXPECT_EQ(UIManager::_SuperpositionUIList.size(), open) << c.page;
        EXPECT_EQ(UIManager::checkTargetUIActive<Page_Exit>(), exitShown) << c.page;
    }
}

}  // namespace
