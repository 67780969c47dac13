// The settings page: which panel shows, marking and applying skins, and the remote's focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "settings/SettingsWorld.h"

namespace {

// Drives the page with clicks, keys and UIManager calls, and checks it against state it shares
// with the game: the stored token, GameConst::SkinName and Passed, and the event system's
// selection. Opening picks the panel by whether a token is stored, so tests of the skin list store
// one first. A click on an entry moves the marker, and the exit button applies the marked skin and
// closes the page. Closing through UIManager applies nothing but keeps the mark.
const std::vector<std::string> kSkins = {"def", "ember", "neon", "contrast"};

class Page_SettingTest : public SettingsWorld {
protected:
    /// The skins whose "select" marker the player sees.
    std::vector<std::string> markedSkins() {
        // Returns a list and not one name, so that no marker or two markers at once fail a
        // comparison with a single skin.
        std::vector<std::string> marked;
        for (const std::string& skin : kSkins) {
            if (shown("bg/Scroll View/Viewport/Content/" + skin + "/select")) {
                marked.push_back(skin);
            }
        }
        return marked;
    }

    // The text is no real sealed token; the choice of panel in these tests rests on the key being
    // present.
    void storeToken() { settings().setString(Page_Setting::kTokenKey, "sealed"); }
};

using Skins = std::vector<std::string>;

TEST_F(Page_SettingTest, ThePanelFollowsTheStoredTokenAtLoadAndAtEveryOpening) {
    // The cases cover the four combinations of the two flags. The mixed ones show that the choice
    // is made again at each opening and not kept from the first.
    struct Case {
        const char* name;
        bool tokenAtLoad;
        bool tokenAtReopen;
    };
    const Case cases[] = {
        {"never registered", false, false},
        {"registered before", true, true},
        {"registered elsewhere while closed", false, true},
        {"token removed while closed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGame();
        start();
        // Removes what an earlier case stored. It has to come before openPage, which already
        // chooses a panel.
        settings().deleteAll();
        if (c.tokenAtLoad) {
            storeToken();
        }
        openPage();
        EXPECT_EQ(shown("bg/Scroll View"), c.tokenAtLoad);
        EXPECT_EQ(shown("bg/Login"), !c.tokenAtLoad);

        UIManager::closeUIInRoot<Page_Setting>();
        if (c.tokenAtReopen) {
            storeToken();
        } else {
            settings().deleteKey(Page_Setting::kTokenKey);
        }
        UIManager::openUI<Page_Setting>();
        app->frames(1);
        EXPECT_EQ(shown("bg/Scroll View"), c.tokenAtReopen);
        EXPECT_EQ(shown("bg/Login"), !c.tokenAtReopen);
    }
}

TEST_F(Page_SettingTest, TheListMarksTheCurrentSkinAndClicksMoveTheOneMarker) {
    storeToken();
    // SkinName() gives a reference, so the test can set the current skin. It is set before the
    // page opens, because that is when the first mark is placed.
    GameConst::SkinName() = "neon";
    openPage();
    EXPECT_EQ(markedSkins(), Skins{"neon"});

    click("bg/Scroll View/Viewport/Content/ember");
    EXPECT_EQ(markedSkins(), Skins{"ember"});
    click("bg/Scroll View/Viewport/Content/contrast");
    EXPECT_EQ(markedSkins(), Skins{"contrast"});
    EXPECT_EQ(GameConst::SkinName(), "neon") << "a click only marks the skin";
}

TEST_F(Page_SettingTest, ExitAppliesAChangedSkinOnceAndGivesTheBoardItsInputBack) {
    struct Case {
        const char* marked;
        const char* skinAfter;
        // How often the update event fires on exit. Marking def, which is already the current
        // skin, changes nothing and so expects 0.
        int redraws;
    };
    const Case cases[] = {
        {"def", "def", 0},
        {"ember", "ember", 1},
        {"contrast", "contrast", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        resetGame();
        start();
        storeToken();
        int redraws = 0;
        // Takes the place of the game's own handler with one that counts. It is set after start
        // and before the exit click that may fire it.
        GameConst::UpdateSkinEvent() = [&] { ++redraws; };
        openPage();
        EXPECT_TRUE(GameConst::Passed()) << "the board is locked while the page is open";
        EXPECT_TRUE(GameMain::if_game_over());

        click(std::string("bg/Scroll View/Viewport/Content/") + c.marked);
        click("bg/Btn_exit");
        EXPECT_EQ(GameConst::SkinName(), c.skinAfter);
        EXPECT_EQ(redraws, c.redraws);
        EXPECT_FALSE(GameConst::Passed());
        EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>()) << "the page closed";
        EXPECT_TRUE(GameMain::if_game_over()) << "the game clears it, not the page";
    }
}

TEST_F(Page_SettingTest, ASkinMarkedButNotAppliedStaysMarkedForTheNextExit) {
    storeToken();
    openPage();
    click("bg/Scroll View/Viewport/Content/neon");
    // Closed from outside (a logout, the countdown): nothing is applied.
    UIManager::closeUIInRoot<Page_Setting>();
    EXPECT_EQ(GameConst::SkinName(), "def");

    // The reopened page shows neon although the applied skin is still def, so opening again must
    // not reset the mark from SkinName.
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    EXPECT_EQ(markedSkins(), Skins{"neon"});
    click("bg/Btn_exit");
    EXPECT_EQ(GameConst::SkinName(), "neon");
}

TEST_F(Page_SettingTest, EveryEntryShowsSampleTilesOfItsOwnSkin) {
    storeToken();
    openPage();
    for (const std::string& skin : kSkins) {
        SCOPED_TRACE(skin);
        engine::SceneObject* samples =
            object("bg/Scroll View/Viewport/Content/" + skin + "/sample");
        ASSERT_NE(samples, nullptr);
        // An entry without samples would skip the loop below and pass without checking anything.
        ASSERT_GT(samples->childCount(), 0u);
        for (size_t i = 0; i < samples->childCount(); ++i) {
            auto* image = samples->child(i)->getComponent<engine::Image>();
            ASSERT_NE(image, nullptr);
            ASSERT_TRUE(app->runUntil([&] { return image->sprite() != nullptr; }))
                << samples->child(i)->name() << " never got its tile";
            // The cache key joins the skin and the tile's object name: tile 2048 in the contrast
            // entry gives "Sprite/contrast/2048@obj". Comparing with the cached sprite proves that
            // the image shows its own skin's tile and not just some tile.
            const std::string wanted = "Sprite/" + skin + "/" + samples->child(i)->name() + "@obj";
            // Asserted first, so the lookup with [] on the next line reads an entry that exists.
            ASSERT_TRUE(UISystem::LoadSpriteManager::_mdicLoadSprite().contains(wanted));
            EXPECT_EQ(image->sprite(), UISystem::LoadSpriteManager::_mdicLoadSprite()[wanted]);
        }
    }
}

// A remote has arrow keys and OK only: the page opens with the focus frame on the marked
// skin, and every control can be reached and pressed from there.
TEST_F(Page_SettingTest, TheRemoteReachesAndPressesEverySkinAndTheExitButton) {
    storeToken();
    openPage();
    EXPECT_EQ(focused(), "def") << "the current skin holds the focus when the page opens";
    EXPECT_TRUE(shown("bg/Scroll View/Viewport/Content/def/SelectedMark"));
    // The focus starts on def, so three presses to the right pass the other entries in the order
    // of kSkins and end on contrast.
    for (const char* skin : {"ember", "neon", "contrast"}) {
        key(engine::KeyCode::RightArrow);
        EXPECT_EQ(focused(), skin);
    }
    // Only the focused control wears the gold focus frame.
    for (const std::string& skin : kSkins) {
        // Two child objects are easy to confuse: "SelectedMark" is the focus frame, and "select"
        // marks the chosen skin.
        EXPECT_EQ(shown("bg/Scroll View/Viewport/Content/" + skin + "/SelectedMark"),
                  skin == "contrast")
            << skin;
    }
    key(engine::KeyCode::Return);
    EXPECT_EQ(markedSkins(), Skins{"contrast"});
    key(engine::KeyCode::UpArrow);
    EXPECT_EQ(focused(), "Btn_exit");
    key(engine::KeyCode::Return);
    EXPECT_EQ(GameConst::SkinName(), "contrast");
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
}

TEST_F(Page_SettingTest, TheRemoteReachesEveryFieldAndButtonOfTheRegistration) {
    openPage();
    EXPECT_EQ(focused(), "NumberInputField") << "the page opens on the phone number";
    EXPECT_TRUE(shown("bg/Login/region/NumberInputField/SelectedMark"));
    // OK edits the field, typing goes in, OK again ends editing and the arrows move on.
    key(engine::KeyCode::Return);
    input().typeText("138");
    // Gives the typed text time to reach the field before the next Return ends editing.
    app->frames(2);
    key(engine::KeyCode::Return);
    EXPECT_EQ(
        object("bg/Login/region/NumberInputField")->getComponent<engine::InputField>()->text(),
        "138");
    // The controls form a grid of two by two: number field and Button above, code field and
    // CodeButton below. The presses go round it once, back to the number field, and then up to the
    // exit button.
    key(engine::KeyCode::RightArrow);
    EXPECT_EQ(focused(), "Button");
    key(engine::KeyCode::DownArrow);
    EXPECT_EQ(focused(), "CodeButton");
    key(engine::KeyCode::LeftArrow);
    EXPECT_EQ(focused(), "CodeInputField");
    key(engine::KeyCode::UpArrow);
    EXPECT_EQ(focused(), "NumberInputField");
    key(engine::KeyCode::UpArrow);
    EXPECT_EQ(focused(), "Btn_exit");
}

TEST_F(Page_SettingTest, ReleaseDisconnectsTheExitButton) {
    storeToken();
    Page_Setting* page = openPage();
    // Marks a skin other than the current one. An exit button that still worked would then change
    // SkinName to ember, so the check for def below means something.
    click("bg/Scroll View/Viewport/Content/ember");
    page->OnRelease();
    click("bg/Btn_exit");
    EXPECT_EQ(GameConst::SkinName(), "def");
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Setting>());
}

}  // namespace

namespace {

// The page's template arrives while another page is showing: the board stays playable and
// the remote's first focus stays with that page.
TEST_F(Page_SettingTest, LoadingHiddenLeavesTheGameInPlayAndItsFirstFocusAlone) {
    engine::SceneObject& other = app->scene().createObject("Btn_Begin");
    UIManager::eventSystem()->setFirstSelected(&other);
    UIManager::eventSystem()->setSelected(&other);
    // Cleared before loading, so a lock set by the hidden page would show up as true.
    GameConst::Passed() = false;
    loadPage();
    EXPECT_FALSE(GameConst::Passed()) << "a hidden page must not lock the board";
    EXPECT_EQ(UIManager::eventSystem()->firstSelected(), &other);
    EXPECT_EQ(UIManager::eventSystem()->selected(), &other);
    // The other half of the check: the same page, once opened, does take the first focus, so the
    // results above come from its being hidden.
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    EXPECT_NE(UIManager::eventSystem()->firstSelected(), &other) << "opened, the page takes it";
}

}  // namespace

namespace {

/// A page under the settings page, with a button at the screen's right edge.
class Page_Under : public UIBase {
public:
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

TEST_F(Page_SettingTest, TheRemoteCannotStepOntoTheButtonsOfThePageUnderneath) {
    engine::SceneObject& under = UIManager::_mUIRoot()->createChild("Page_Under");
    Page_Under& underPage = under.addComponent<Page_Under>();
    under.addComponent<engine::Canvas>();
    engine::SceneObject& hidden = under.createChild("btn_task1");
    auto& layout = hidden.addComponent<engine::RectLayout>();
    layout.setSizeDelta({80, 80});
    // Puts the button to the right of the anchor, in the direction of the key presses below, so
    // that a focus search over all pages could find it.
    layout.setAnchoredPosition({600, 0});
    hidden.addComponent<engine::Image>();
    hidden.addComponent<engine::Button>();
    storeToken();
    const Page_Setting* settingsPage = openPage();

    // From def, three presses reach contrast. The last two find no further skin to the right,
    // which is where a step onto the page underneath would happen.
    for (int step = 0; step < 5; ++step) {
        key(engine::KeyCode::RightArrow);
        bool onThePage = false;
        // Walks from the selected object up through its parents. With nothing selected the loop
        // does not run and onThePage stays false, so a lost focus fails as well.
        for (const engine::SceneObject* at = UIManager::eventSystem()->selected(); at != nullptr;
             at = at->parent()) {
            onThePage = onThePage || at == &settingsPage->sceneObject();
        }
        EXPECT_TRUE(onThePage) << "the focus stays on the page on top, not on " << focused();
    }

    // With another page on top, the settings page leaves the focus alone.
    UIManager::mCurOpenUI() = &underPage;
    UIManager::eventSystem()->setSelected(&hidden);
    // Frames in which the settings page could pull the focus back if it did not heed which page is
    // current.
    app->frames(2);
    EXPECT_EQ(focused(), "btn_task1");
}

}  // namespace
