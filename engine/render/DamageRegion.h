#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/OcclusionPlan.h"

namespace engine {

/// The part of the picture that has to be drawn again: rectangles of whole pixels that, once
/// settled, never overlap, so that no pixel is drawn twice in a frame.
class DamageRegion {
public:
    void clear() { m_rects.clear(); }
    /// Adds a rectangle (an empty one adds nothing); call `settle` before reading.
    void add(const PixelRect& rect);
    /// Merges overlapping rectangles into their bounding boxes until none overlap.
    void settle();

    std::span<const PixelRect> rects() const { return m_rects; }
    bool empty() const { return m_rects.empty(); }
    /// Whether some rectangle overlaps `rect`.
    bool touches(const PixelRect& rect) const;
    /// Whether one rectangle holds all of `rect`.
    bool holds(const PixelRect& rect) const;
    /// Pixels covered.
    int64_t area() const;

private:
    std::vector<PixelRect> m_rects;
};

}  // namespace engine
