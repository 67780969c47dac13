#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/base/Result.h"

namespace engine {

/// An asset load that its caller polls. The assets are local files, so the load runs when the
/// request is first polled with isDone() and is done from then on, in the frame that asked for
/// it; starting one reads nothing, so the caller decides when the work is done. A caller that
/// reports the result through a callback polls it from the frame loop, never inside the call
/// that asked for the load.
class AssetRequest {
public:
    using Job = std::function<Result<std::shared_ptr<Asset>>()>;

    /// A request that runs `job` when first polled.
    static std::shared_ptr<AssetRequest> start(Job job);

    /// Whether the load has ended; runs it on the first call.
    bool isDone();
    /// The loaded asset once done, or nullptr (not done, or failed).
    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    /// Why the load failed, or the empty text.
    const std::string& error() const { return m_error; }

    explicit AssetRequest(Job job) : m_job(std::move(job)) {}

private:
    Job m_job;
    bool m_done = false;
    std::shared_ptr<Asset> m_asset;
    std::string m_error;
};

}  // namespace engine
