#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Carries what the game has saved into the platform's lasting storage. On the desktop a
/// written file is lasting already. In a browser the user's folders live in memory over the
/// page's IndexedDB, and a change lasts only once the page has copied it there: after each
/// frame that changed a file, the changes are copied (one copy at a time; changes made while
/// one runs follow in the next).
class StorageSync {
public:
    /// Watches `folder` (the user's data folder) and everything below it.
    explicit StorageSync(std::filesystem::path folder);
    /// After the frame's saves: starts copying what changed since the last copy.
    void afterSave();

private:
    std::filesystem::path m_folder;
    /// The names, sizes and times of the files at the last copy.
    std::string m_copied;
};

}  // namespace engine
