#pragma once

// The game as the program starts it (GameWorld), with the result, exit and tip pages loaded
// from the shipped "gameui" bundle beside the game page.

#include <gtest/gtest.h>

#include <string>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "game/GameWorld.h"
#include "game/Page_End.h"
#include "ui/UIManager.h"

class PageWorld : public GameWorld {
protected:
    /// Registers a page from the shipped bundle and waits until its template is in.
    template <class T>
    T* loadPage() {
        UIManager::addUIToRoot<T>("gameui/" + UIManager::pageName<T>());
        T* loaded = UIManager::_getUIUnderRoot<T>();
        EXPECT_NE(loaded, nullptr);
        if (loaded != nullptr) {
            EXPECT_TRUE(app->runUntil([loaded] { return loaded->bShowUILoaded(); }))
                << UIManager::pageName<T>() << " never loaded";
        }
        return loaded;
    }

    /// Waits for the result page of a game that has just ended to come into sight, as a
    /// player waits for it before pressing its buttons.
    void waitForResultPage() {
        const Page_End* result = UIManager::_getUIUnderRoot<Page_End>();
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(app->runUntil([result] { return result->inSight(); }))
            << "the result page never came into sight";
    }

    engine::Input& input() { return *app->app().runtime().stage<engine::Input>(); }
    engine::SettingsStore& store() { return app->app().runtime().settings(); }

    /// Clicks a control by its path below a page's visual, as a pointer would.
    void clickOn(UIBase& target, const std::string& childPath) {
        const std::string path = "UIRoot/" + target.sceneObject().name() + "/" +
                                 target.mUIShowObj->name() + "/" + childPath;
        const engine::Status clicked = input().click(path);
        ASSERT_TRUE(clicked.ok()) << clicked.error();
        app->frames(2);
    }

    /// The object the remote's OK key would act on.
    static engine::SceneObject* focusedObject() {
        engine::EventDispatcher* dispatcher = UIManager::eventSystem().get();
        return dispatcher != nullptr ? dispatcher->selected() : nullptr;
    }

    /// Presses a key as a remote or keyboard would and lets the frame take it.
    void press(engine::KeyCode key) {
        input().pressKey(key);
        app->frames(2);
    }

    /// Whether a button's gold focus frame is showing.
    static bool markShown(const engine::Weak<engine::Button>& button) {
        engine::SceneObject* mark = button ? button->sceneObject().find("SelectedMark") : nullptr;
        return mark != nullptr && mark->activeInHierarchy();
    }
};
