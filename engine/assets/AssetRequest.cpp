/*
 * Runs the stored job once, on the first isDone() call, and turns its result or a thrown
 * std::exception into either an asset or an error text.
 */
#include "engine/assets/AssetRequest.h"

#include <exception>

namespace engine {

std::shared_ptr<AssetRequest> AssetRequest::start(Job job) {
    return std::make_shared<AssetRequest>(std::move(job));
}

bool AssetRequest::isDone() {
    if (m_done) {
        return true;
    }
    m_done = true;
    try {
        Result<std::shared_ptr<Asset>> loaded = m_job();
        if (loaded) {
            m_asset = std::move(loaded.value());
        } else {
            m_error = loaded.error();
        }
    } catch (const std::exception& failure) {
        m_error = failure.what();
    }
    // Releases what the job captured, such as a shared bundle.
    m_job = nullptr;
    return true;
}

}  // namespace engine
