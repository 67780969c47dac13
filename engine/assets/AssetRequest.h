#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/base/Clock.h"
#include "engine/base/Result.h"

namespace engine {

/// An asynchronous asset load. It completes on a later frame of its clock than the one it
/// started on, the first time it is polled with isDone() there; whoever waits polls it once per
/// frame. Without a clock, or once the clock is gone, there are no frames to wait for.
class AssetRequest {
public:
    using Job = std::function<Result<std::shared_ptr<Asset>>()>;

    /// A request that runs `job` when it completes, on a later frame of `clock`.
    static std::shared_ptr<AssetRequest> start(Job job, std::weak_ptr<const Clock> clock);

    /// Whether the load has ended; completes it when polled on a later frame.
    bool isDone();
    /// The loaded asset once done, or nullptr (not done, or failed).
    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    /// Why the load failed, or the empty text.
    const std::string& error() const { return m_error; }

    AssetRequest(Job job, std::weak_ptr<const Clock> clock);

private:
    Job m_job;
    std::weak_ptr<const Clock> m_clock;
    uint64_t m_startFrame = 0;
    bool m_done = false;
    std::shared_ptr<Asset> m_asset;
    std::string m_error;
};

}  // namespace engine
