/*
 * Keeps one atomic pixel count that take() raises and each Share's destructor lowers by the same
 * amount.
 */
#include "engine/render/ImageBudget.h"

namespace engine {

ImageBudget::Share::~Share() {
    m_pool->used.fetch_sub(m_pixels);
}

ImageBudget::ImageBudget(uint64_t pixels) : m_pool(std::make_shared<Share::Pool>(pixels)) {}

Result<std::shared_ptr<const ImageBudget::Share>> ImageBudget::take(const std::string& name,
                                                                    uint64_t pixels) {
    uint64_t used = m_pool->used.load();
    do {
        // Subtracting cannot wrap, as used never passes the limit: with 70 of 100 used, 30 fits
        // and 31 fails. A failed exchange reloads used and checks again.
        if (pixels > m_pool->limit - used) {
            return Error{name + ": the images already loaded hold " + std::to_string(used) +
                         " of the " + std::to_string(m_pool->limit) +
                         " pixels that all images may have together, too many to add its " +
                         std::to_string(pixels)};
        }
    } while (!m_pool->used.compare_exchange_weak(used, used + pixels));
    // make_shared could not reach the private constructor.
    return std::shared_ptr<const Share>(new Share(m_pool, pixels));
}

}  // namespace engine
