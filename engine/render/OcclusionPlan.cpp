/*
 * Walks the shapes from last drawn to first and cuts every hiding rectangle met so far out of each
 * one's bounds; what survives is its visible part. For each shape, solve has uncovered leave the
 * remainder in m_work, then appends it to the shared m_pieces and records the range in m_visible.
 * Results describe the shapes present at the last solve, and spans from pieces point into
 * m_pieces, so the next clear or solve invalidates them.
 */
#include "engine/render/OcclusionPlan.h"

#include <algorithm>

namespace engine {

namespace {

/// Appends what is left of `rect` once `hole` is cut out of it: up to four rectangles, the
/// full-width bands above and below the hole and the parts left and right of it.
void subtract(const PixelRect& rect, const PixelRect& hole, std::vector<PixelRect>& out) {
    const PixelRect cut = rect.intersect(hole);
    if (cut.empty()) {
        out.push_back(rect);
        return;
    }
    const int rectBottom = rect.y + rect.height;
    const int cutBottom = cut.y + cut.height;
    // Cutting {2, 3, 4, 5} from {0, 0, 10, 10} gives {0, 0, 10, 3} above, {0, 8, 10, 2} below, {0,
    // 3, 2, 5} left and {6, 3, 4, 5} right.
    if (cut.y > rect.y) {
        out.push_back({rect.x, rect.y, rect.width, cut.y - rect.y});
    }
    if (cutBottom < rectBottom) {
        out.push_back({rect.x, cutBottom, rect.width, rectBottom - cutBottom});
    }
    // The side parts span only the cut's rows, so they never overlap the bands.
    if (cut.x > rect.x) {
        out.push_back({rect.x, cut.y, cut.x - rect.x, cut.height});
    }
    const int rectRight = rect.x + rect.width;
    const int cutRight = cut.x + cut.width;
    if (cutRight < rectRight) {
        out.push_back({cutRight, cut.y, rectRight - cutRight, cut.height});
    }
}

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    // Rectangles that lie apart get a zero size, not a negative one.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void OcclusionPlan::clear() {
    m_shapes.clear();
    m_visible.clear();
    m_pieces.clear();
    m_hiders.clear();
}

size_t OcclusionPlan::add(const Shape& shape) {
    m_shapes.push_back(shape);
    return m_shapes.size() - 1;
}

void OcclusionPlan::uncovered(const PixelRect& bounds) {
    m_work.clear();
    if (!bounds.empty()) {
        m_work.push_back(bounds);
    }
    for (const PixelRect& hider : m_hiders) {
        if (m_work.empty()) {
            return;
        }
        m_next.clear();
        for (const PixelRect& piece : m_work) {
            subtract(piece, hider, m_next);
        }
        m_work.swap(m_next);
    }
}

void OcclusionPlan::solve() {
    m_visible.assign(m_shapes.size(), {});
    m_pieces.clear();
    m_hiders.clear();
    // Back to front: what a shape leaves visible depends only on what is drawn after it.
    for (size_t i = m_shapes.size(); i-- > 0;) {
        const Shape& shape = m_shapes[i];
        uncovered(shape.bounds);
        if (!m_work.empty()) {
            // An index, not a pointer: m_pieces may reallocate as it grows.
            m_visible[i].first = m_pieces.size();
            if (shape.splits) {
                m_pieces.insert(m_pieces.end(), m_work.begin(), m_work.end());
                m_visible[i].count = m_work.size();
            } else {
                m_pieces.push_back(shape.bounds);
                m_visible[i].count = 1;
            }
        }
        // Added only after the shape's own cut, or it would hide itself.
        if (shape.hides && !shape.bounds.empty()) {
            m_hiders.push_back(shape.bounds);
        }
    }
}

std::span<const PixelRect> OcclusionPlan::pieces(size_t index) const {
    const Range& range = m_visible[index];
    return {m_pieces.data() + range.first, range.count};
}

}  // namespace engine
