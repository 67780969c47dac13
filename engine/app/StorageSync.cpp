#include "engine/app/StorageSync.h"

namespace engine {

StorageSync::StorageSync(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void StorageSync::afterSave() {
    // The desktop's files are lasting once written.
}

}  // namespace engine
