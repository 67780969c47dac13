/*
 * Boots the game for a test, plays it through the pointer and reads back what is on screen. SetUp
 * starts the app, fills the tables, hooks the trace and waits for the game page's template; the
 * helpers need the app and page it leaves behind. Input helpers hand an event to the input stage
 * and then step frames, since the game takes input as frames run. Readers find objects by path
 * below the page's visual. Tables are reached through Instance(), so TearDown loads the built ones
 * again.
 */
#include "GameWorld.h"

#include <fstream>
#include <iterator>

#include "audio/MusicManager.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/util/Util.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Text.h"
#include "game/GameTrace.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "ui/UIManager.h"

namespace {

const std::filesystem::path kBuild = VORNEX_BUILD_DIR;

// A file that cannot be opened gives an empty vector, because the stream iterator then starts at
// its end.
std::vector<uint8_t> builtTable(const char* name) {
    std::ifstream file(kBuild / "Resources" / "Proto_Byte" / (std::string(name) + ".bytes"),
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A failed assertion leaves only this function; the caller carries on with the test already marked
// as failed.
template <class Table>
void loadBuilt(Table& table, const char* name) {
    const std::vector<uint8_t> bytes = builtTable(name);
    ASSERT_TRUE(table.bytesToConfig(bytes, name)) << "the build made no table " << name;
}

}  // namespace

// The string is the name a caller passes to reach setData, so it must match the one real pages
// register.
const UIHandlerTable& StandInPage::uiHandlers() const {
    static const UIHandlerTable table = UIHandlerTable().add("setData", &StandInPage::setData);
    return table;
}

void GameWorld::SetUp() {
    engine::AppOptions options;
    options.assetsDir = kBuild;
    options.dataDir = folder.path();
    // A fixed seed keeps runs repeatable.
    options.seed = 7;
    app.emplace(options);
    // Once the app is up: the tables belong to the game it carries.
    loadBuilt(TaskDataConfigDB::Instance(), "TaskDataConfig");
    loadBuilt(TalkDataConfigDB::Instance(), "TalkDataConfig");
    // Both vectors grow together, so traceTimes[i] is the game time of trace[i]. The hook reads
    // the clock through app, which must exist whenever a line is traced.
    GameTrace::enable([this](const std::string& line) {
        trace.push_back(line);
        traceTimes.push_back(app->app().runtime().clock().gameTime);
    });

    channel = testing_support::GameManagers::bringUp(
                  app->scene(), {.music = true, .roots = true, .uiRoot = true, .channel = true})
                  .channel;
    ASSERT_TRUE(app->runUntil([] { return static_cast<bool>(UIManager::_mUIRoot()); }));

    // The pages that cover the board lock it when they load at start-up.
    GameConst::Passed() = true;
    UIManager::addUIToRoot<Page_Game>("gameui/Page_Game");
    page = UIManager::_getUIUnderRoot<Page_Game>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(app->runUntil([this] { return page->bShowUILoaded(); }))
        << "the template never loaded";
}

// The app goes first, so these loads reach whatever Instance() gives without a running game, and a
// later test in the same process finds the built tables there.
void GameWorld::TearDown() {
    app.reset();
    loadBuilt(TaskDataConfigDB::Instance(), "TaskDataConfig");
    loadBuilt(TalkDataConfigDB::Instance(), "TalkDataConfig");
}

std::vector<std::string> GameWorld::traced(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : trace) {
        // rfind with position 0 tries the start of the line alone, which makes it a starts-with
        // test.
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Sixty frames make a second, and the added half rounds to the nearest frame: 0.26 s is 15.6, so
// 16 frames.
void GameWorld::seconds(double s) {
    app->frames(static_cast<int>(s * 60 + 0.5));
}

void GameWorld::startGame() {
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";
    click("Tran_Begin/Tips/YES");
    ASSERT_TRUE(shown("Tran_Begin/Button"));
    click("Tran_Begin/Button");
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Game"); }, 30));
    app->frames(2);
}

// Press and release fall in separate frames with no move sent between them, so the release point
// alone carries the direction: a drag of (150, 0) from (400, 360) lets go at (550, 360).
void GameWorld::drag(engine::Vec2 from, float mx, float my) {
    engine::Input& input = *app->app().runtime().stage<engine::Input>();
    input.pointerDown(from);
    app->frames(1);
    input.pointerUp({from.x + mx, from.y + my});
    app->frames(1);
}

void GameWorld::releaseAt(engine::Vec2 at) {
    app->app().runtime().stage<engine::Input>()->pointerUp(at);
    app->frames(1);
}

void GameWorld::click(const std::string& childPath) {
    const std::string path = "UIRoot/Page_Game/Page_Game(Show)/" + childPath;
    ASSERT_TRUE(app->app().runtime().stage<engine::Input>()->click(path).ok()) << path;
    app->frames(1);
}

engine::SceneObject* GameWorld::child(const std::string& path) const {
    return page->mUIShowObj ? Util::Child(page->mUIShowObj.get(), path) : nullptr;
}

// False means either hidden or not there, so a mistyped path also reads as not shown.
bool GameWorld::shown(const std::string& path) const {
    engine::SceneObject* object = child(path);
    return object != nullptr && object->activeInHierarchy();
}

// A missing text comes back as a message with its path, so a failed comparison names it.
std::string GameWorld::textOf(const std::string& path) const {
    engine::Text* text = Util::Get<engine::Text>(page->mUIShowObj.get(), path);
    return text != nullptr ? text->text() : "<no text at " + path + ">";
}

// Matches any clip whose name contains the given text, so a short name also counts longer ones.
int GameWorld::played(const std::string& clip) {
    int count = 0;
    for (const auto& entry : engine::AudioSystem::of(app->app().runtime()).playRecord()) {
        count += entry.clip.find(clip) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::string GameWorld::focused() const {
    engine::EventDispatcher* events = UIManager::eventSystem().get();
    return events != nullptr && events->selected() != nullptr ? events->selected()->name() : "";
}

// Builds by hand what a template load would leave: a holder with a "(Show)" child as its visual.
// The visual is linked before _OnLoadedShowUI runs, and the holder is switched off last so the
// page starts closed.
StandInPage& GameWorld::standIn(const std::string& name) {
    engine::SceneObject& holder = UIManager::_mUIRoot()->createChild(name);
    auto& stand = holder.addComponent<StandInPage>();
    holder.createChild(name + "(Show)");
    stand.mUIShowObj = holder.find(name + "(Show)");
    UIManager::_registUI(name, stand);
    stand._OnLoadedShowUI();
    holder.setActive(false);
    return stand;
}

// Records are id, target level, number and score, in that order. They are serialized first so that
// they enter by the same bytesToConfig as the built tables.
void GameWorld::useTaskTable(const std::vector<std::array<int, 4>>& records) {
    DataCfg::TaskDataConfig_ARRAY table;
    for (const auto& [id, target, number, bonus] : records) {
        auto* item = table.add_items();
        item->set_id(static_cast<uint32_t>(id));
        item->set_targetlevel(target);
        item->set_number(number);
        item->set_score(bonus);
    }
    const std::string bytes = table.SerializeAsString();
    ASSERT_TRUE(TaskDataConfigDB::Instance().bytesToConfig(
        std::vector<uint8_t>(bytes.begin(), bytes.end()), "test tasks"));
}

void GameWorld::useTalkTable(int lineCount) {
    DataCfg::TalkDataConfig_ARRAY table;
    for (int id = 1; id <= lineCount; ++id) {
        auto* item = table.add_items();
        item->set_id(static_cast<uint32_t>(id));
        item->set_talktxt("line " + std::to_string(id));
    }
    const std::string bytes = table.SerializeAsString();
    ASSERT_TRUE(TalkDataConfigDB::Instance().bytesToConfig(
        std::vector<uint8_t>(bytes.begin(), bytes.end()), "test talk"));
}
