// A settings store that cannot be opened: the game plays on one in memory and tells the player,
// once, that nothing will be kept this time.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/StartupWorld.h"
#include "engine/render/Renderer.h"
#include "startup/SettingsNotice.h"

namespace {

namespace fs = std::filesystem;

// A failed assertion here returns from this helper alone, so a test that depends on it has to
// check HasFatalFailure itself.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // The handle is closed before the result is asserted, as a failing ASSERT_EQ would return and
    // leave it open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql;
}

// A file that is missing gives an empty string, the same as an empty file.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Found {
    const char* name;
    /// Leaves what the game finds at the store's place; nothing for a first start.
    std::function<void(const fs::path& file)> make;
    bool kept;
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << found.name;
}

const Found kFound[] = {
    {"nothing", [](const fs::path&) {}, true},
    {"damagedFile",
     [](const fs::path& file) { std::ofstream(file, std::ios::binary) << std::string(5000, '~'); },
     true},
    {"anotherProgramsDatabase",
     [](const fs::path& file) { runSql(file, "CREATE TABLE scores (name TEXT);"); }, false},
    {"newerVersion",
     [](const fs::path& file) {
         // The store is opened first so that the file has the store's own layout and only its
         // version number sets it apart from a usable one.
         ASSERT_TRUE(engine::SettingsStore::open(file).ok());
         runSql(file, "PRAGMA user_version = 2;");
     },
     false},
};

class SettingsNoticeTest : public StartupWorld, public testing::WithParamInterface<Found> {
protected:
    fs::path storeFile() { return user.path() / "settings.db"; }

    // Looks at the draw commands of the last frame, so it tells what reached the renderer,
    // independently of SettingsNotice::isShown.
    bool lineDrawn() {
        const auto& commands = app->app().runtime().stage<engine::Renderer>()->lastFrame().commands;
        return std::any_of(commands.begin(), commands.end(), [](const engine::DrawCommand& c) {
            return c.kind == engine::DrawCommand::Kind::Text && c.text == SettingsNotice::kLine;
        });
    }
};

TEST_P(SettingsNoticeTest, ThePlayerIsToldOnceWhenNothingWillBeKept) {
    const Found& found = GetParam();
    found.make(storeFile());
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = readAll(storeFile());

    // The capture has to exist before start() to catch lines logged during start-up.
    engine::LogCapture log;
    start();
    ASSERT_TRUE(app->runUntil([] {
        const UIBase* page = UIManager::mCurOpenUI().get();
        return page != nullptr && page->bShowUILoaded();
    }));
    // This frame is drawn after the page reported itself loaded, so lineDrawn() does not judge an
    // earlier one.
    app->frames(1);
    EXPECT_EQ(app->app().runtime().settings().inMemory(), !found.kept);
    EXPECT_EQ(SettingsNotice::isShown(app->scene()), !found.kept);
    EXPECT_EQ(lineDrawn(), !found.kept) << "the banner is not on screen";
    if (found.kept) {
        return;
    }
    EXPECT_EQ(log.count("settings are kept in memory for this run"), 1)
        << testing::PrintToString(log.texts());

    // It goes after a while and does not come back.
    app->frames(static_cast<int>(SettingsNotice::kSeconds * 60) + 2);
    // The run above lasts the notice's seconds at 60 frames each, plus two frames of margin.
    EXPECT_FALSE(SettingsNotice::isShown(app->scene()));
    app->frames(60);
    EXPECT_FALSE(lineDrawn());
    // The app is destroyed first, so that anything it writes while closing is part of the
    // comparison too.
    app.reset();
    EXPECT_EQ(readAll(storeFile()), before) << "a file that may be another's was changed";
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsNoticeTest, testing::ValuesIn(kFound),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
