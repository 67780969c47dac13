// What a frame writes to the settings is on disk before any bundle copy of that frame takes the
// disk's room: on a full disk the best score is kept, the copy is not.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Sha256.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Host.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "support/engine/EngineTestApp.h"

namespace {

namespace fs = std::filesystem;

/// The best score as another connection reads the file: what is durable, -1 when absent.
int durableMark(const fs::path& file) {
    sqlite3* db = nullptr;
    int mark = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'Mark'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            mark = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return mark;
}

/// Stores a best score in its first update, as the result page does, and copies a bundle into
/// the cache at the end of that frame, as a bundle that arrives then is copied.
class ScoreThenCopy : public engine::Component {
public:
    engine::BundleCache* cache = nullptr;
    std::vector<uint8_t> bundle{'z', 'i', 'p'};

protected:
    void update() override {
        if (m_done) {
            return;
        }
        m_done = true;
        host()->settings().setInt("Mark", 4096);
        startTask(copyAtEndOfFrame());
    }

private:
    engine::FrameTask copyAtEndOfFrame() {
        co_await engine::endOfFrame();
        static_cast<void>(
            cache->store("file:///bundles/skin", engine::Sha256::hex(bundle), bundle));
    }

    bool m_done = false;
};

TEST(SettingsWriteOrderTest, TheFramesSettingsAreSavedBeforeItsBundleCopy) {
    testing_support::EngineTestApp test;
    const fs::path settingsFile = test.dataDir() / "settings.db";
    testing_support::TempFolder cacheFolder;
    std::vector<int> markWhenAskedForRoom;
    // A full disk: whatever the settings did not write before the copy cannot be written after.
    engine::BundleCache cache(cacheFolder.path(), [&](const fs::path&) {
        markWhenAskedForRoom.push_back(durableMark(settingsFile));
        return std::optional<uint64_t>(0);
    });
    auto& writer = test.scene().createObject("Writer").addComponent<ScoreThenCopy>();
    writer.cache = &cache;

    test.frames(2);
    EXPECT_EQ(markWhenAskedForRoom, std::vector<int>{4096})
        << "the bundle copy came before the frame's settings were saved";
    EXPECT_TRUE(fs::is_empty(cacheFolder.path())) << "the copy took the full disk";
    EXPECT_EQ(durableMark(settingsFile), 4096);
}

}  // namespace
