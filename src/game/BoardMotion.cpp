/*
 * Animates one board move with temporary copies of scene objects placed on an overlay above the
 * cells. The calls have an order: attach gives the handles, capture copies the old tiles while the
 * cells still show them, and play runs once the cells show the new position. play works out each
 * tile's path with the board's rules and turns it into pieces, and apply poses every piece from
 * the elapsed time alone. Both the natural end of the tween and an early snap finish in clear,
 * which removes the pieces but keeps the overlay for the next move.
 */
#include "game/BoardMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/runtime/TweenStage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Host.h"
#include "engine/ui/Image.h"
#include "game/BoardModel.h"

namespace {

constexpr int kLast = BoardMotion::kSide - 1;
// The bounce and the growth both start when the slide ends, so only the longer one counts: 0.1 +
// max(0.12, 0.1) = 0.22 seconds.
constexpr float kTotalSeconds =
    BoardMotion::kSlideSeconds + std::max(BoardMotion::kBounceSeconds, BoardMotion::kGrowSeconds);
/// How far above its size a merged tile swells at the top of its bounce.
constexpr float kBounceSwell = 0.15f;

// Quadratic ease: fast at first, slowing to a stop, so t = 0.5 already gives 0.75. The clamp
// matters because apply passes times beyond the phase's end, which would otherwise run the curve
// back down.
float easeOut(float t) {
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - clamped) * (1 - clamped);
}

/// The cell at step `step` (0 at the edge the tiles go toward) of line `line`.
std::pair<int, int> cellOf(BoardMotion::Toward toward, int line, int step) {
    switch (toward) {
        case BoardMotion::Toward::left:
            return {line, step};
        case BoardMotion::Toward::right:
            return {line, kLast - step};
        case BoardMotion::Toward::up:
            return {step, line};
        case BoardMotion::Toward::down:
            return {kLast - step, line};
    }
    return {line, step};
}

}  // namespace

// The rules say where the tiles that move go; every other tile stays in its cell. The slides
// come line by line from the leading edge, the order the overlay stacks its pieces in.
std::vector<BoardMotion::Slide> BoardMotion::slidesOf(const Board& before, Toward toward) {
    // The slide runs on a local model, so neither the caller's board nor the real game changes.
    BoardModel rules(before);
    const BoardModel::Steps steps = rules.slide(toward).steps;
    std::vector<Slide> slides;
    for (int line = 0; line < kSide; ++line) {
        for (int step = 0; step < kSide; ++step) {
            const auto [row, column] = cellOf(toward, line, step);
            if (before[row][column] == 0) {
                continue;
            }
            const BoardModel::Cell from{row, column};
            auto moved = std::find_if(steps.begin(), steps.end(),
                                      [&](const BoardModel::Step& s) { return s.from == from; });
            // The rules list only tiles that moved or merged, so a tile without a step gets a
            // slide that ends where it began. play needs these too, to sum up the landing cells.
            if (moved == steps.end()) {
                slides.push_back({row, column, row, column, false});
            } else {
                slides.push_back({row, column, moved->to.row, moved->to.column, moved->merged});
            }
        }
    }
    return slides;
}

void BoardMotion::attach(
    engine::SceneObject* root, const Cells& cells,
    const std::array<std::array<engine::Weak<engine::SceneObject>, kSide>, kSide>& backdrops) {
    // Must come before the handles are replaced, since it resets the scale of the cells held until
    // now.
    snap();
    m_root = engine::Weak<engine::SceneObject>(root);
    m_cells = cells;
    m_backdrops = backdrops;
}

engine::TweenStage* BoardMotion::tweens() const {
    return engine::stageOf<engine::TweenStage>(m_owner.host());
}

// The overlay has the backdrops' own frame (a copy of their parent without children), so a
// copy of a cell sits exactly where the cell does.
engine::SceneObject* BoardMotion::ensureOverlay() {
    // The overlay is built once and reused; the weak handle reads as empty if the object has gone,
    // and then a new one is built.
    if (m_overlay) {
        return m_overlay.get();
    }
    if (!m_root || !m_backdrops[0][0] || m_backdrops[0][0]->parent() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<engine::SceneObject> overlay = m_backdrops[0][0]->parent()->clone();
    // The loop ends only because each child leaves the list at once; a deferred destroy would not
    // do here.
    while (overlay->childCount() > 0) {
        overlay->child(0)->destroyImmediate();
    }
    overlay->setName("Motion");
    m_overlay = engine::Weak<engine::SceneObject>(&m_root->addChild(std::move(overlay)));
    return m_overlay.get();
}

engine::Vec3 BoardMotion::cellPosition(int row, int column) const {
    const engine::Image* image = m_cells[row][column].get();
    return image != nullptr ? image->sceneObject().transform().localPosition() : engine::Vec3{};
}

std::unique_ptr<engine::SceneObject> BoardMotion::copyOfCell(int row, int column) const {
    const engine::Image* image = m_cells[row][column].get();
    return image != nullptr ? image->sceneObject().clone() : nullptr;
}

void BoardMotion::capture(const Board& before) {
    // Comes first for two reasons: the cells are back at normal scale before they are copied, and
    // clear, which snap calls, empties m_copies.
    snap();
    m_before = before;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            m_copies[row][column] = before[row][column] != 0 ? copyOfCell(row, column) : nullptr;
        }
    }
}

// Takes ownership of the object and drops it if there is no overlay. Pieces are stacked in the
// order they are added, and the copy is switched on and set to scale 1 whatever state its source
// was in.
void BoardMotion::addPiece(std::unique_ptr<engine::SceneObject> object, Kind kind,
                           engine::Vec3 from, engine::Vec3 to, bool untilGrown) {
    engine::SceneObject* overlay = ensureOverlay();
    if (object == nullptr || overlay == nullptr) {
        return;
    }
    engine::SceneObject& added = overlay->addChild(std::move(object));
    added.setActive(true);
    added.transform().setLocalPosition(from);
    added.transform().setLocalScale({1, 1, 1});
    m_pieces.push_back({engine::Weak<engine::SceneObject>(&added), kind, from, to, untilGrown});
}

void BoardMotion::play(const Board& after, Toward toward) {
    engine::TweenStage* tweens = this->tweens();
    if (tweens == nullptr || ensureOverlay() == nullptr) {
        return;
    }
    const std::vector<Slide> slides = slidesOf(m_before, toward);

    // A landing cell is drawn by the overlay when a tile reaches it from elsewhere or merges.
    std::array<std::array<bool, kSide>, kSide> animated{};
    Board predicted{};
    for (const Slide& slide : slides) {
        const bool moves = slide.fromRow != slide.toRow || slide.fromColumn != slide.toColumn;
        // Two slides can share a landing cell, so the flags are or-ed: a tile that stays put does
        // not clear the mark of the one that joins it.
        animated[slide.toRow][slide.toColumn] |= moves || slide.merges;
        // The sum gives the board before the new tile: two 2s landing on one cell make 4. A cell
        // that is 0 here but filled in `after` therefore holds the new tile.
        predicted[slide.toRow][slide.toColumn] += m_before[slide.fromRow][slide.fromColumn];
    }
    // Covers first, so the moving copies pass over them.
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const bool grows = predicted[row][column] == 0 && after[row][column] != 0;
            if ((animated[row][column] || grows) && m_backdrops[row][column]) {
                const engine::Vec3 at = cellPosition(row, column);
                addPiece(m_backdrops[row][column]->clone(), Kind::cover, at, at, grows);
            }
        }
    }
    for (const Slide& slide : slides) {
        // Nothing reaches this cell, so the cell image itself shows the tile. A resting tile that
        // another one joins does get a copy, because a cover hides its cell during the slide.
        if (!animated[slide.toRow][slide.toColumn]) {
            continue;
        }
        addPiece(std::move(m_copies[slide.fromRow][slide.fromColumn]), Kind::slide,
                 cellPosition(slide.fromRow, slide.fromColumn),
                 cellPosition(slide.toRow, slide.toColumn));
        if (slide.merges) {
            const engine::Vec3 at = cellPosition(slide.toRow, slide.toColumn);
            // This copy is taken now, not in capture, so it shows the merged value; the cell must
            // already have been updated.
            addPiece(copyOfCell(slide.toRow, slide.toColumn), Kind::bounce, at, at);
        }
    }
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            if (predicted[row][column] == 0 && after[row][column] != 0) {
                const engine::Vec3 at = cellPosition(row, column);
                addPiece(copyOfCell(row, column), Kind::grow, at, at);
            }
        }
    }
    m_copies = {};
    if (m_pieces.empty()) {
        return;
    }
    m_running = true;
    // Poses the first frame at once, so bounce copies start hidden and the new tile starts at
    // scale 0 rather than full size.
    apply(0);
    tweens
        ->custom(*m_overlay, kTotalSeconds,
                 [this](float progress) { apply(progress * kTotalSeconds); })
        .onComplete([this] { clear(); });
}

// Keeps no state between frames: at 0.05 seconds a sliding tile is 75% of the way, and at 0.1 it
// is hidden while its cover goes and the bounce begins.
void BoardMotion::apply(float seconds) {
    const float slid = easeOut(seconds / kSlideSeconds);
    const float afterSlide = seconds - kSlideSeconds;
    for (const Piece& piece : m_pieces) {
        engine::SceneObject* object = piece.object.get();
        if (object == nullptr) {
            continue;
        }
        switch (piece.kind) {
            case Kind::cover: {
                // The new tile's cell stays covered until 0.2 seconds, otherwise the full-size
                // tile in the cell would show behind the growing copy.
                const float until = piece.untilGrown ? kSlideSeconds + kGrowSeconds : kSlideSeconds;
                object->setActive(seconds < until);
                break;
            }
            case Kind::slide:
                object->setActive(seconds < kSlideSeconds);
                object->transform().setLocalPosition(piece.from + (piece.to - piece.from) * slid);
                break;
            case Kind::bounce: {
                const bool shown = afterSlide >= 0 && afterSlide < kBounceSeconds;
                object->setActive(shown);
                // Half a sine wave: scale 1 at both ends and 1.15 halfway, 0.06 seconds after
                // landing, so the handover to the cell image has no jump.
                const float swell =
                    1 +
                    kBounceSwell * std::sin(std::numbers::pi_v<float> *
                                            std::clamp(afterSlide / kBounceSeconds, 0.0f, 1.0f));
                object->transform().setLocalScale({swell, swell, 1});
                break;
            }
            case Kind::grow: {
                object->setActive(afterSlide < kGrowSeconds);
                const float grown = afterSlide < 0 ? 0.0f : easeOut(afterSlide / kGrowSeconds);
                object->transform().setLocalScale({grown, grown, 1});
                break;
            }
        }
    }
}

void BoardMotion::snap() {
    engine::TweenStage* tweens = this->tweens();
    if (tweens != nullptr && m_overlay) {
        // The tween goes before its pieces do, and clear is called directly because a killed tween
        // has not reached its end.
        tweens->kill(*m_overlay);
    }
    clear();
    // A merge pop cut short by the next move would otherwise keep the size it had reached.
    for (const auto& row : m_cells) {
        for (const engine::Weak<engine::Image>& image : row) {
            if (image == nullptr) {
                continue;
            }
            if (tweens != nullptr) {
                tweens->kill(image->sceneObject());
            }
            image->sceneObject().transform().setLocalScale({1, 1, 1});
        }
    }
}

void BoardMotion::clear() {
    for (const Piece& piece : m_pieces) {
        if (engine::SceneObject* object = piece.object.get()) {
            // Hidden first, so the piece is out of sight even if its destruction takes effect
            // later.
            object->setActive(false);
            object->destroy();
        }
    }
    m_pieces.clear();
    m_copies = {};
    m_running = false;
}

bool BoardMotion::running() const {
    return m_running;
}
