// A remote drives every page that covers the board: its arrows reach every control of the
// page on top and nothing of the game page underneath, and its OK presses what it reached.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiCollector.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

using engine::KeyCode;
using Keys = std::vector<KeyCode>;

// explore() tries the arrows in this order, so when two key sequences of equal length reach a
// control, the earlier arrow here decides which one is kept.
constexpr KeyCode kArrows[] = {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow,
                               KeyCode::RightArrow};

// Declared ahead because the two types need each other: CoverCase holds callbacks that take the
// fixture, and the fixture takes CoverCase as its parameter.
class RemoteCoverTest;

// One way of opening a page and one control to press on it. The same struct feeds three test
// suites; only the first compares the controls set, while the others use the page, the callbacks
// and the pressed control.
struct CoverCase {
    const char* name;
    const char* page;
    // Brings the page up from a running game. It runs on the fixture after SetUp, and the page
    // must be active with its focus set when it returns, since explore() starts from that focus.
    std::function<void(RemoteCoverTest&)> open;
    /// Every control of the page that a player can press, by path below its visual.
    std::set<std::string> controls;
    /// The control OK is tried on, and what pressing it must do.
    std::string pressed;
    // Runs two frames after OK was pressed, so it sees the outcome of the press and not the state
    // during it.
    std::function<void(RemoteCoverTest&)> check;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }
};

// The members are public because the lambdas in the case tables are outside the class and call
// them through a RemoteCoverTest reference.
class RemoteCoverTest : public PageWorld, public testing::WithParamInterface<CoverCase> {
public:
    // All three covering pages are loaded before the game starts, so a case can open any of them
    // through the game's own buttons. A fatal failure here keeps the test body from running with a
    // null page. Each case then begins with a swipe already made on the board.
    void SetUp() override {
        PageWorld::SetUp();
        result = loadPage<Page_End>();
        exitPage = loadPage<Page_Exit>();
        settings = loadPage<Page_Setting>();
        ASSERT_TRUE(result != nullptr && exitPage != nullptr && settings != nullptr);
        startGame();
        drag(kBoardCentre, 0, 150);
    }

    // ---- the ways a player brings each page up ----------------------------------------------

    void loseGame() {
        // No two neighbours are equal and the only gap is at the top right. The swipe right turns
        // the first row into 0, 8, 16, 8, which merges nothing and lines up no equal pair with the
        // row below. The new tile then fills the top left corner; whether it is a 2 or a 4, it
        // differs from the 8 beside it and the 16 under it, so the game is over whatever is drawn.
        page->board =
            Page_Game::Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
        drag(kBoardCentre, 150, 0);
        ASSERT_TRUE(UIManager::checkTargetUIActive<Page_End>());
        waitForResultPage();
    }
    void openExit() {
        click("Tran_Game/panel/funbutton/btn_task0");
        app->frames(1);
        ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    }
    // The stored token decides which face of the page appears: with it the skin list
    // (kSkinControls), without it the registration form (kRegistrationControls). It has to be
    // stored before the click that opens the page.
    void openSettings(bool registered) {
        if (registered) {
            store().setString(Page_Setting::kTokenKey, "sealed");
        }
        click("Tran_Game/panel/funbutton/btn_task1");
        app->frames(2);
        ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Setting>());
    }

    // ---- reading what the remote reached -----------------------------------------------------

    /// The focused control's path below the page's visual, or "(elsewhere: NAME)" when the
    /// focus is outside it.
    static std::string focusIn(const UIBase& cover) {
        const engine::SceneObject* visual = cover.mUIShowObj.get();
        std::string path;
        // Climbs from the focused object towards the root, putting each name in front. For a
        // button "Btn_exit" inside "bg" the path grows from "Btn_exit" to "bg/Btn_exit", and the
        // next step meets the visual and returns it. The visual's own name is never part of the
        // path.
        for (const engine::SceneObject* node = focusedObject(); node != nullptr;
             node = node->parent()) {
            if (node == visual) {
                return path;
            }
            path = path.empty() ? node->name() : node->name() + "/" + path;
        }
        // Reached when the climb ran past the root without meeting the visual. Both answers open
        // with a parenthesis, which is how explore() tells them from a real path; keep that if the
        // wording changes.
        return focusedObject() == nullptr ? "(nothing)" : "(elsewhere: " + path + ")";
    }

    /// Every control the arrows reach on the page from where its focus starts, each with the
    /// keys that reach it first. Each path is replayed from the starting focus.
    std::map<std::string, Keys> explore(const UIBase& cover) {
        // A breadth-first search over key sequences. It begins with the empty sequence and tries
        // each one with every arrow added; only a sequence that reaches a new control is queued
        // for extension, so the search ends once no arrow finds anything new. The starting control
        // is not entered up front: it appears in the result only if some key press ends on it.
        engine::SceneObject* start = focusedObject();
        std::map<std::string, Keys> reached;
        std::vector<Keys> queue = {{}};
        // Walks the queue by index because push_back in the loop may move its storage, which would
        // invalidate iterators and references.
        for (size_t next = 0; next < queue.size(); ++next) {
            for (KeyCode arrow : kArrows) {
                Keys keys = queue[next];
                keys.push_back(arrow);
                // Each attempt starts over from the same control, so its outcome depends only on
                // its own keys and not on where the previous attempt ended.
                UIManager::eventSystem()->setSelected(start);
                for (KeyCode key : keys) {
                    press(key);
                }
                const std::string at = focusIn(cover);
                if (at.starts_with("(")) {
                    // A non-fatal failure, because the fatal assertions return without a value and
                    // cannot be used in a function that returns a map. The search stops here with
                    // what it has, since paths outside the page mean nothing to the callers.
                    ADD_FAILURE() << "the keys left the page on top: " << at;
                    return reached;
                }
                // emplace leaves an existing entry alone. As shorter sequences are tried first,
                // the one kept for each control is a shortest one.
                if (reached.emplace(at, keys).second) {
                    queue.push_back(keys);
                }
            }
        }
        // Puts the focus back where it was, because the callers replay a recorded sequence
        // straight afterwards and it is only valid from this control.
        UIManager::eventSystem()->setSelected(start);
        return reached;
    }

    /// The colour a player sees 3 pixels inside the top edge of the focus frame's first
    /// picture (the frame itself, or its top bar), as 0xRRGGBB.
    int goldSeenOn(const engine::SceneObject& control) {
        const engine::SceneObject* mark = control.find("SelectedMark");
        // Goes down through first children until an object with an Image is found, so it works
        // both for a mark that is a picture itself and for one built from separate bars. Without a
        // mark or a picture the result is -1, which equals no colour.
        for (const engine::SceneObject* at = mark; at != nullptr;
             at = at->childCount() > 0 ? at->child(0) : nullptr) {
            if (at->getComponent<engine::Image>() == nullptr) {
                continue;
            }
            const engine::Rect rect = engine::RectLayout::objectRect(*at);
            // Takes the middle of the top edge: local y grows upwards, so the top is y + height,
            // while pixel y grows downwards, so adding 3 below moves into the frame.
            const engine::Vec2 top = engine::UiCollector::localToPixel(
                *at, {rect.x + rect.width / 2, rect.y + rect.height});
            const engine::Color seen = app->app().runtime().stage<engine::Renderer>()->pixelAt(
                static_cast<int>(top.x), static_cast<int>(top.y) + 3);
            // Rounds rather than truncates: a channel stored as 209 / 255 may come back as
            // slightly under 209 and must still give 0xD1.
            const auto byte = [](float channel) { return std::lround(channel * 255); };
            return static_cast<int>(byte(seen.r) << 16 | byte(seen.g) << 8 | byte(seen.b));
        }
        return -1;
    }

    /// Keeps the picture when VORNEX_SCREENSHOT_DIR names a folder, for a look by eye.
    void keepPicture(const std::string& name) {
        // With the variable unset nothing is written. The callers pass names built from the case
        // name, so pictures of different cases do not overwrite each other.
        if (const char* folder = std::getenv("VORNEX_SCREENSHOT_DIR")) {
            const engine::Status saved =
                app->app().runtime().stage<engine::Renderer>()->saveScreenshot(
                    std::filesystem::path(folder) / (name + ".png"));
            EXPECT_TRUE(saved.ok()) << saved.error();
        }
    }

    UIBase* pageOf(const std::string& name) const {
        if (name == "Page_End") {
            return result;
        }
        // The cast gives both branches a common type, as Page_Exit* and Page_Setting* do not
        // convert to each other. Any name other than the two tested for yields the settings page.
        return name == "Page_Exit" ? static_cast<UIBase*>(exitPage) : settings;
    }

    // The world's helpers, for the cases.
    using GameWorld::app;
    using GameWorld::drag;
    using GameWorld::shown;
    using PageWorld::input;
    using PageWorld::press;

    Page_End* result = nullptr;
    Page_Exit* exitPage = nullptr;
    Page_Setting* settings = nullptr;
};

// Opens the page, maps out what the arrows reach, then walks to one control and presses it. The
// map is compared as a whole set, so both a control the arrows miss and an unexpected extra one
// fail the test.
TEST_P(RemoteCoverTest, ArrowsReachEveryControlOfThePageOnTopAndOkPressesIt) {
    const CoverCase& c = GetParam();
    c.open(*this);
    UIBase& cover = *pageOf(c.page);
    const std::map<std::string, Keys> reached = explore(cover);
    std::set<std::string> names;
    for (const auto& [path, keys] : reached) {
        names.insert(path);
    }
    EXPECT_EQ(names, c.controls);

    ASSERT_TRUE(reached.contains(c.pressed)) << c.pressed << " cannot be reached";
    // Replays the recorded keys from the starting focus that explore() restored.
    for (KeyCode key : reached.at(c.pressed)) {
        press(key);
    }
    ASSERT_EQ(focusIn(cover), c.pressed);
    // The focus frame has to be drawn before goldSeenOn() can read its colour from the picture.
    app->frames(1);
    keepPicture(std::string("remote-") + c.name);
    EXPECT_EQ(goldSeenOn(*focusedObject()), 0xFFD166)
        << "the gold focus frame shows on " << c.pressed;
    press(KeyCode::RemoteSelect);
    app->frames(2);  // what the press hands on waits for the frame after it
    c.check(*this);
}

// Paths are compared with case: the result page has "Btn_Exit" and the exit page "Btn_exit".
const std::set<std::string> kResultControls = {"bg/Btn_Continue", "bg/Btn_Exit"};
const std::set<std::string> kExitControls = {"bg/Btn_Continue", "bg/Btn_exit", "bg/Sld_Music",
                                             "bg/Sld_Sound"};
// One entry for each skin in the list besides the exit button; a skin added to the page has to be
// added here too, or the set comparison fails.
const std::set<std::string> kSkinControls = {
    "bg/Btn_exit", "bg/Scroll View/Viewport/Content/def", "bg/Scroll View/Viewport/Content/ember",
    "bg/Scroll View/Viewport/Content/neon", "bg/Scroll View/Viewport/Content/contrast"};
// The registration form's two input fields, each with its button. No skin appears here, so the
// arrows must not reach the list while the form is showing.
const std::set<std::string> kRegistrationControls = {
    "bg/Btn_exit", "bg/Login/region/NumberInputField", "bg/Login/region/Button",
    "bg/Login/region/CodeInputField", "bg/Login/region/CodeButton"};

// Pages appear more than once because each case presses a single control, and OK on one may close
// the page or quit the program. Every case gets its own fixture and so its own game.
INSTANTIATE_TEST_SUITE_P(
    Pages, RemoteCoverTest,
    testing::Values(
        CoverCase{"ResultBackToTitle", "Page_End", [](RemoteCoverTest& t) { t.loseGame(); },
                  kResultControls, "bg/Btn_Exit",
                  [](RemoteCoverTest& t) {
                      EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
                      // The Begin button is what separates this from Continue, which must lead to
                      // the board instead.
                      EXPECT_TRUE(t.shown("Tran_Begin/Button"));
                  }},
        CoverCase{"ResultContinue", "Page_End", [](RemoteCoverTest& t) { t.loseGame(); },
                  kResultControls, "bg/Btn_Continue",
                  [](RemoteCoverTest& t) {
                      EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
                      EXPECT_TRUE(t.shown("Tran_Game"));
                      // The lost game had ended; a cleared flag shows that Continue started a
                      // playable one and did not merely uncover the old board.
                      EXPECT_FALSE(GameConst::Passed());
                  }},
        CoverCase{"ExitQuits", "Page_Exit", [](RemoteCoverTest& t) { t.openExit(); }, kExitControls,
                  "bg/Btn_exit",
                  [](RemoteCoverTest& t) { EXPECT_TRUE(t.app->app().runtime().quitRequested()); }},
        CoverCase{"ExitContinue", "Page_Exit", [](RemoteCoverTest& t) { t.openExit(); },
                  kExitControls, "bg/Btn_Continue",
                  [](RemoteCoverTest& t) {
                      EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
                      // Checked as well as the closing, since the quit button sits on the same
                      // page.
                      EXPECT_FALSE(t.app->app().runtime().quitRequested());
                  }},
        CoverCase{"ExitEffectsSlider", "Page_Exit", [](RemoteCoverTest& t) { t.openExit(); },
                  kExitControls, "bg/Sld_Sound",
                  [](RemoteCoverTest& t) {
                      EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Exit>())
                          << "OK on a slider leaves the page open";
                      EXPECT_FALSE(t.app->app().runtime().quitRequested());
                  }},
        CoverCase{"SettingsSkin", "Page_Setting", [](RemoteCoverTest& t) { t.openSettings(true); },
                  kSkinControls, "bg/Scroll View/Viewport/Content/neon",
                  [](RemoteCoverTest& t) { EXPECT_EQ(t.settings->selectSkin, "neon"); }},
        CoverCase{
            "SettingsLeave", "Page_Setting", [](RemoteCoverTest& t) { t.openSettings(true); },
            kSkinControls, "bg/Btn_exit",
            [](RemoteCoverTest&) { EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>()); }},
        CoverCase{"SettingsPhoneField", "Page_Setting",
                  [](RemoteCoverTest& t) { t.openSettings(false); }, kRegistrationControls,
                  "bg/Login/region/NumberInputField",
                  [](RemoteCoverTest& t) {
                      auto* field = t.settings->mUIShowObj->find("bg/Login/region/NumberInputField")
                                        ->getComponent<engine::InputField>();
                      ASSERT_TRUE(field->isFocused()) << "OK opens the field for typing";
                      // The space is typed on purpose: five characters go in and four digits stay,
                      // which shows the field filters its input.
                      t.input().typeText("138 0");
                      // The same key that opened the field ends the edit, so OK must act on the
                      // field's current state.
                      t.press(KeyCode::RemoteSelect);
                      EXPECT_FALSE(field->isFocused()) << "OK again ends the edit";
                      EXPECT_EQ(field->text(), "1380") << "a phone number keeps its digits";
                      t.press(KeyCode::DownArrow);
                      EXPECT_NE(t.focusIn(*t.settings), "bg/Login/region/NumberInputField")
                          << "the arrows move on once the edit is over";
                  }}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// A touch on a covering page's dimmed backdrop (a finger still swiping when the result page
// came up, say) must not leave a page that offers its buttons to the remote without a focus.
class BackdropPressTest : public RemoteCoverTest {};

// No arrow key is sent here, so c.pressed names the control that already has the focus when the
// page opens, and the press must leave it there.
TEST_P(BackdropPressTest, APressOnTheBackdropKeepsTheFocusOnThePageForTheRemote) {
    const CoverCase& c = GetParam();
    c.open(*this);
    UIBase& cover = *pageOf(c.page);
    const engine::Vec2 backdrop{40, 40};
    // The point has to hit some object, as the result is used directly; what it hits must carry no
    // Selectable. If the layout changes so that a control lies under 40, 40, this stops the test
    // before it proves the wrong thing.
    ASSERT_EQ(UIManager::eventSystem()->raycast(backdrop)->getComponent<engine::Selectable>(),
              nullptr)
        << "the press must land on nothing selectable";
    // A drag of zero length is a press and release on one spot.
    drag(backdrop, 0, 0);
    app->frames(1);
    ASSERT_EQ(focusIn(cover), c.pressed);
    EXPECT_EQ(goldSeenOn(*focusedObject()), 0xFFD166) << "the gold focus frame shows";
    press(KeyCode::RemoteSelect);
    app->frames(2);
    c.check(*this);
}

// Both cases expect the Continue button, the control these pages focus on opening.
INSTANTIATE_TEST_SUITE_P(
    Pages, BackdropPressTest,
    testing::Values(CoverCase{"Result", "Page_End", [](RemoteCoverTest& t) { t.loseGame(); },
                              kResultControls, "bg/Btn_Continue",
                              [](RemoteCoverTest& t) {
                                  EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
                                  EXPECT_TRUE(t.shown("Tran_Game"));
                              }},
                    CoverCase{"Exit", "Page_Exit", [](RemoteCoverTest& t) { t.openExit(); },
                              kExitControls, "bg/Btn_Continue",
                              [](RemoteCoverTest& t) {
                                  EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
                                  EXPECT_FALSE(t.app->app().runtime().quitRequested());
                              }}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// Back on the board after a covering page closes, the first remote key shows the focus frame
// on a panel button, and the arrows go from either panel button to the other.
class ReturnToBoardTest : public RemoteCoverTest {};

// Leaves the page by remote alone, as a player would, then checks the board in two steps: where
// the first key puts the focus, and what the arrows reach from there.
TEST_P(ReturnToBoardTest, TheFirstKeyShowsTheFocusOnThePanelAndArrowsReachBothButtons) {
    const CoverCase& c = GetParam();
    c.open(*this);
    // Used only for the keys that lead to the closing control; the set of controls is not compared
    // here.
    const std::map<std::string, Keys> reached = explore(*pageOf(c.page));
    ASSERT_TRUE(reached.contains(c.pressed)) << c.pressed << " cannot be reached";
    for (KeyCode key : reached.at(c.pressed)) {
        press(key);
    }
    press(KeyCode::RemoteSelect);
    app->frames(2);
    c.check(*this);
    ASSERT_TRUE(shown("Tran_Game")) << "the board is back";

    const std::set<std::string> panel = {"Tran_Game/panel/funbutton/btn_task0",
                                         "Tran_Game/panel/funbutton/btn_task1"};
    press(KeyCode::DownArrow);
    app->frames(1);
    // Measured against the game page this time, so the paths start at "Tran_Game" and a focus left
    // on the closed page would show up as "(elsewhere: ...)".
    const std::string first = focusIn(*page);
    // Either button is accepted, as the test does not fix which of them gets the focus first.
    ASSERT_TRUE(panel.contains(first)) << "the first key put the focus on " << first;
    keepPicture(std::string("board-after-") + c.name);
    EXPECT_EQ(goldSeenOn(*focusedObject()), 0xFFD166) << "the gold focus frame shows on " << first;

    for (const std::string& from : panel) {
        // The selection is set before explore() is called because explore() takes the current
        // focus as its starting point.
        UIManager::eventSystem()->setSelected(page->mUIShowObj->find(from));
        std::set<std::string> names;
        for (const auto& [path, keys] : explore(*page)) {
            names.insert(path);
        }
        // The set must hold both buttons, so the arrows have to reach the other one and also end
        // on the starting one again, and reach nothing else on the game page.
        EXPECT_EQ(names, panel) << "the arrows from " << from;
    }
}

// Only presses that lead back to the board fit here; going back to the title or quitting would
// fail the Tran_Game check.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReturnToBoardTest,
    testing::Values(
        CoverCase{
            "ResultContinue", "Page_End", [](RemoteCoverTest& t) { t.loseGame(); }, kResultControls,
            "bg/Btn_Continue",
            [](RemoteCoverTest&) { EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>()); }},
        CoverCase{
            "ExitContinue", "Page_Exit", [](RemoteCoverTest& t) { t.openExit(); }, kExitControls,
            "bg/Btn_Continue",
            [](RemoteCoverTest&) { EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>()); }},
        CoverCase{"SettingsLeave", "Page_Setting", [](RemoteCoverTest& t) { t.openSettings(true); },
                  kSkinControls, "bg/Btn_exit",
                  [](RemoteCoverTest&) {
                      EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
                  }}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

}  // namespace
