#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "game/BoardModel.h"

namespace engine {
class Component;
class Image;
class TweenStage;
}  // namespace engine

/// Draws a move of the board over the cells without touching them: copies of the tiles slide
/// from their old cells to their new ones (easing out), merged pairs arrive together and the
/// result bounces once, and the new tile grows in after the slide. The cells under a moving
/// tile are covered by a copy of their empty backdrop until the tile lands, so the cell images
/// can hold the new position from the start. Everything runs on one tween of the overlay, so
/// the frame loop sees a single animation that ends.
class BoardMotion {
public:
    static constexpr int kSide = 4;
    using Board = std::array<std::array<int, kSide>, kSide>;
    using Cells = std::array<std::array<engine::Weak<engine::Image>, kSide>, kSide>;

    /// Seconds of the slide, of the merge bounce after it and of the new tile's growth.
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr float kBounceSeconds = 0.12f;
    static constexpr float kGrowSeconds = 0.1f;

    /// Directions as the board's moves walk them: the tiles go toward column 0, column 3,
    /// row 0 or row 3.
    using Toward = BoardModel::Direction;

    /// One tile of the old board and the cell it ends in.
    struct Slide {
        int fromRow = 0;
        int fromColumn = 0;
        int toRow = 0;
        int toColumn = 0;
        /// It lands on a tile of its value and the two become one.
        bool merges = false;
    };
    /// Draws for `owner`, whose host runs the animation.
    explicit BoardMotion(const engine::Component& owner) : m_owner(owner) {}

    /// Where every tile of `before` goes in a move toward `toward`, by the board's rules.
    static std::vector<Slide> slidesOf(const Board& before, Toward toward);

    /// `cells` are the page's cell images by row and column; `backdrops` the empty cells
    /// drawn under them (same order); `root` the board they all sit on.
    void attach(
        engine::SceneObject* root, const Cells& cells,
        const std::array<std::array<engine::Weak<engine::SceneObject>, kSide>, kSide>& backdrops);

    /// Before a move: finishes a running animation at once and takes copies of the tiles as
    /// they look now.
    void capture(const Board& before);
    /// After the move: animates from the captured board to `after`.
    void play(const Board& after, Toward toward);
    /// Ends any animation at once: every tile at its place, at its normal scale.
    void snap();
    /// An animation is being drawn.
    bool running() const;

private:
    enum class Kind { cover, slide, bounce, grow };
    struct Piece {
        engine::Weak<engine::SceneObject> object;
        Kind kind = Kind::slide;
        engine::Vec3 from{};
        engine::Vec3 to{};
        /// A cover of the new tile's cell stays until the tile has grown, the others until the
        /// tiles land.
        bool untilGrown = false;
    };

    engine::TweenStage* tweens() const;
    engine::SceneObject* ensureOverlay();
    engine::Vec3 cellPosition(int row, int column) const;
    void addPiece(std::unique_ptr<engine::SceneObject> object, Kind kind, engine::Vec3 from,
                  engine::Vec3 to, bool untilGrown = false);
    std::unique_ptr<engine::SceneObject> copyOfCell(int row, int column) const;
    void apply(float seconds);
    void clear();

    const engine::Component& m_owner;
    engine::Weak<engine::SceneObject> m_root;
    engine::Weak<engine::SceneObject> m_overlay;
    Cells m_cells;
    std::array<std::array<engine::Weak<engine::SceneObject>, kSide>, kSide> m_backdrops;
    Board m_before{};
    std::array<std::array<std::unique_ptr<engine::SceneObject>, kSide>, kSide> m_copies;
    std::vector<Piece> m_pieces;
    bool m_running = false;
};
