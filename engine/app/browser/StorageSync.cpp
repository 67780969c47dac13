// The browser's storage: the page mounts the user's data folder on IndexedDB (IDBFS) before
// the game starts and reads it in; after the frames that changed a file this asks the page to
// copy the folder back. A browser that refuses the storage (a private window, a full quota)
// leaves the game playing on what it has in memory; the page says so once.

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
    // The page copies the folder to IndexedDB (one copy at a time, the changes of a copy in
    // flight in the next); under Node the folder is the machine's own and nothing is asked.
    EM_ASM({
        if (Module.onGameSaved) {
            Module.onGameSaved();
        }
    });
}

}  // namespace engine
