#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Result.h"

namespace engine {

/// The pixels that decoded images may hold together. Each image takes its share when it is
/// decoded and keeps it for as long as it lives, whether its pixels are in memory or let go
/// (they are decoded again whenever a copy needs them), so that many images each within the
/// size limit cannot add up to seconds of decoding and hundreds of megabytes. A share may
/// outlive the budget it came from.
class ImageBudget {
public:
    /// A share of the budget, given back when the last holder drops it.
    class Share {
    public:
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share();

    private:
        friend class ImageBudget;
        struct Pool {
            explicit Pool(uint64_t limit) : limit(limit) {}
            const uint64_t limit;
            std::atomic<uint64_t> used{0};
        };
        Share(std::shared_ptr<Pool> pool, uint64_t pixels)
            : m_pool(std::move(pool)), m_pixels(pixels) {}
        std::shared_ptr<Pool> m_pool;
        uint64_t m_pixels;
    };

    explicit ImageBudget(uint64_t pixels);

    /// A share of `pixels` for the image `name`; an error naming it when the images held
    /// already leave too little room.
    Result<std::shared_ptr<const Share>> take(const std::string& name, uint64_t pixels);
    /// Pixels taken by the images alive now.
    uint64_t used() const { return m_pool->used.load(); }
    uint64_t limit() const { return m_pool->limit; }

private:
    std::shared_ptr<Share::Pool> m_pool;
};

}  // namespace engine
