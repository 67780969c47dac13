// The browser's storage: the page mounts the user's data folder on IndexedDB (IDBFS) before
// the game starts and reads it in; this copies the folder back after the frames that changed
// it. A browser that refuses the storage (a private window, a full quota) leaves the game
// playing on what it has in memory; the page says so once.

#include "engine/app/StorageSync.h"

#include <emscripten.h>

#include <system_error>

namespace engine {

namespace {

/// The names, sizes and modification times of every file below `folder`, as one text that
/// changes when any file does.
std::string folderState(const std::filesystem::path& folder) {
    std::string state;
    std::error_code failure;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, failure);
         !failure && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(failure)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) {
            continue;
        }
        const auto size = static_cast<unsigned long long>(entry->file_size(ignored));
        const auto time =
            static_cast<long long>(entry->last_write_time(ignored).time_since_epoch().count());
        state += entry->path().string() + '\t' + std::to_string(size) + '\t' +
                 std::to_string(time) + '\n';
    }
    return state;
}

}  // namespace

StorageSync::StorageSync(std::filesystem::path folder) : m_folder(std::move(folder)) {
    m_copied = folderState(m_folder);
}

void StorageSync::afterSave() {
    std::string state = folderState(m_folder);
    if (state == m_copied) {
        return;
    }
    m_copied = std::move(state);
    // One copy at a time: IDBFS compares the whole folder with the database, so a change made
    // while a copy runs is taken by the copy that follows it.
    EM_ASM({
        const copy = function() {
            Module.vornexStorage = 'copying';
            FS.syncfs(
                false, function(error) {
                    const again = Module.vornexStorage == = 'again';
                    Module.vornexStorage = 'idle';
                    if (error && !Module.vornexStorageRefused) {
                        Module.vornexStorageRefused = true;
                        if (Module.onStorageRefused) {
                            Module.onStorageRefused(String(error));
                        }
                    }
                    if (again) {
                        copy();
                    }
                });
        };
        if (Module.vornexStorage == = 'copying' || Module.vornexStorage == = 'again') {
            Module.vornexStorage = 'again';
        } else {
            copy();
        }
    });
}

}  // namespace engine
