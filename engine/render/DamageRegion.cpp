/*
 * Gathers rectangles in a plain list and, on request, fuses the overlapping ones into bounding
 * boxes. The queries and the area sum read that list as it stands. A caller therefore adds its
 * rectangles, settles the list once and only then asks, since before settling a pixel under two
 * rectangles counts twice in the area.
 */
#include "engine/render/DamageRegion.h"

#include <algorithm>

namespace engine {

namespace {

PixelRect boundingBox(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void DamageRegion::add(const PixelRect& rect) {
    if (!rect.empty()) {
        m_rects.push_back(rect);
    }
}

void DamageRegion::settle() {
    // A merge can make a box that overlaps rectangles already passed: start over until a
    // whole pass merges nothing. The lists are a handful of rectangles long.
    bool merged = true;
    // Ends for certain, since each merge removes one rectangle from the list.
    while (merged) {
        merged = false;
        for (size_t i = 0; i < m_rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < m_rects.size(); ++j) {
                if (!m_rects[i].intersect(m_rects[j]).empty()) {
                    // The box may cover pixels that neither rectangle had: 10 x 10 at (0, 0) and
                    // 10 x 10 at (5, 5) become 15 x 15, which is 225 pixels for the 175 covered
                    // before.
                    m_rects[i] = boundingBox(m_rects[i], m_rects[j]);
                    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

bool DamageRegion::touches(const PixelRect& rect) const {
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const PixelRect& own) { return !own.intersect(rect).empty(); });
}

// A rectangle covered only by two neighbours together gives false.
bool DamageRegion::holds(const PixelRect& rect) const {
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const PixelRect& own) { return own.intersect(rect) == rect; });
}

int64_t DamageRegion::area() const {
    int64_t total = 0;
    for (const PixelRect& rect : m_rects) {
        total += static_cast<int64_t>(rect.width) * rect.height;
    }
    return total;
}

}  // namespace engine
