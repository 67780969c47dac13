#include "engine/assets/AssetRequest.h"

#include <exception>

namespace engine {

AssetRequest::AssetRequest(Job job, std::weak_ptr<const Clock> clock)
    : m_job(std::move(job)), m_clock(std::move(clock)) {
    if (const auto running = m_clock.lock()) {
        m_startFrame = running->frameCount;
    }
}

std::shared_ptr<AssetRequest> AssetRequest::start(Job job, std::weak_ptr<const Clock> clock) {
    return std::make_shared<AssetRequest>(std::move(job), std::move(clock));
}

bool AssetRequest::isDone() {
    if (m_done) {
        return true;
    }
    // Without a clock there are no frames to wait for.
    const auto clock = m_clock.lock();
    if (clock != nullptr && clock->frameCount <= m_startFrame) {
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
