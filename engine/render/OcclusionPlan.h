#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

/// A rectangle of whole pixels: columns [x, x + width), rows [y, y + height).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    PixelRect intersect(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// Works out which pixels of a frame's shapes are still seen once everything drawn after
/// them is painted, so that the renderer spends nothing on pixels an opaque rectangle will
/// overwrite. Software drawing costs by the pixel: a page that paints a full-screen panel
/// over the cleared frame, and a board over the panel, pays for the same pixels three times.
///
/// Shapes are added in drawing order. Each one names every pixel it may touch (its bounds,
/// drawn larger when unsure), whether it paints all of them with an opaque colour (it hides
/// what is below), and whether it can be drawn in pieces (a plain fill can; an image or a
/// text cannot). After `solve`, a shape is hidden when nothing of its bounds stays visible,
/// and a shape drawn in pieces gets the disjoint visible parts of its bounds.
class OcclusionPlan {
public:
    struct Shape {
        /// Every pixel the shape may touch.
        PixelRect bounds;
        /// Paints every pixel of `bounds` opaquely, whatever lies below.
        bool hides = false;
        /// May be drawn as several rectangles that together make the visible part.
        bool splits = false;
    };

    /// Forgets the shapes of the last frame (keeping the memory for the next one).
    void clear();
    /// Adds the next shape in drawing order; returns its index.
    size_t add(const Shape& shape);
    /// Finds what of each shape stays visible.
    void solve();

    size_t size() const { return m_shapes.size(); }
    const Shape& shape(size_t index) const { return m_shapes[index]; }
    /// Whether the shape was added as one that may be drawn in pieces.
    bool splits(size_t index) const { return m_shapes[index].splits; }
    /// Whether nothing of the shape can be seen in the finished frame.
    bool hidden(size_t index) const { return m_visible[index].count == 0; }
    /// The visible parts of a shape that splits, disjoint; for other shapes its bounds when
    /// anything of it is visible.
    std::span<const PixelRect> pieces(size_t index) const;

private:
    struct Range {
        size_t first = 0;
        size_t count = 0;
    };

    /// Leaves in `m_work` what of `bounds` no hiding rectangle seen so far covers.
    void uncovered(const PixelRect& bounds);

    std::vector<Shape> m_shapes;
    std::vector<Range> m_visible;
    std::vector<PixelRect> m_pieces;
    std::vector<PixelRect> m_hiders;
    std::vector<PixelRect> m_work;
    std::vector<PixelRect> m_next;
};

}  // namespace engine
