#include "engine/assets/AssetRequest.h"

#include <exception>

#include "engine/runtime/Runtime.h"

namespace engine {

AssetRequest::AssetRequest(Job job, uint64_t startFrame)
    : m_job(std::move(job)), m_startFrame(startFrame) {}

uint64_t AssetRequest::currentFrame() {
    const Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->clock().frameCount : 0;
}

std::shared_ptr<AssetRequest> AssetRequest::start(Job job) {
    return std::make_shared<AssetRequest>(std::move(job), currentFrame());
}

bool AssetRequest::isDone() {
    if (m_done) {
        return true;
    }
    // Without a running App there are no frames to wait for.
    if (Runtime::current() != nullptr && currentFrame() <= m_startFrame) {
        return false;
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
    m_job = nullptr;
    return true;
}

}  // namespace engine
