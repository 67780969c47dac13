/*
 * Keeps a shared list of enabled controls and turns their input into a tint. Pointer handlers
 * record hover and press, while focus is not stored here but asked of the event dispatcher.
 * state() combines these into one look, which refreshTint() writes to the target graphic. Key
 * navigation searches the shared list by position, so a control takes part between onEnable() and
 * onDisable().
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventDispatcher.h"

namespace engine {

namespace {
// The pointers are not owning, so a control must leave the list before it dies. The local static
// is built on first use, whatever the initialisation order of other files.
std::vector<Selectable*>& registry() {
    static std::vector<Selectable*> live;
    return live;
}

// Up is positive y. None gives a zero vector, which puts no candidate ahead, so findSelectable()
// returns nullptr for it.
Vec2 directionVector(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::Left:
            return {-1, 0};
        case MoveDirection::Right:
            return {1, 0};
        case MoveDirection::Up:
            return {0, 1};
        case MoveDirection::Down:
            return {0, -1};
        case MoveDirection::None:
            break;
    }
    return {0, 0};
}
}  // namespace

// The copied graphic reference still means the original's graphic until remapReferences() runs.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      m_interactable(other.m_interactable),
      m_navigation(other.m_navigation),
      m_transition(other.m_transition),
      m_colors(other.m_colors),
      m_targetGraphic(other.m_targetGraphic),
      m_targetGraphicPath(other.m_targetGraphicPath) {}

// Covers a control destroyed while still listed; erasing an absent pointer does nothing.
Selectable::~Selectable() {
    std::erase(registry(), this);
}

const std::vector<Selectable*>& Selectable::all() {
    return registry();
}

void Selectable::awake() {
    // A graphic that was set directly wins over the path.
    if (!m_targetGraphicPath.empty() && !m_targetGraphic) {
        SceneObject* target = sceneObject().find(m_targetGraphicPath);
        Graphic* graphic = target != nullptr ? target->getComponent<Graphic>() : nullptr;
        if (graphic == nullptr) {
            Log::error(sceneObject().name() + ": no graphic at \"" + m_targetGraphicPath +
                       "\" for the control's target graphic");
        }
        m_targetGraphic = graphic;
    }
}

void Selectable::onEnable() {
    registry().push_back(this);
    refreshTint();
}

void Selectable::onDisable() {
    std::erase(registry(), this);
    // A disabled control may miss the exit or release event, and would otherwise come back looking
    // hovered or pressed.
    m_hovered = false;
    m_pressed = false;
}

void Selectable::update() {
    // Setters such as setInteractable() and setColors() only store their value; this repaint makes
    // them visible.
    refreshTint();
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* graphic = m_targetGraphic.get()) {
        return graphic;
    }
    // A path that found nothing yields nullptr instead of falling back to a graphic on the own
    // object.
    if (!m_targetGraphicPath.empty() || !attached()) {
        return nullptr;
    }
    return sceneObject().getComponent<Graphic>();
}

void Selectable::remapReferences(const CloneMap& map) {
    m_targetGraphic = map.remap(m_targetGraphic);
}

void Selectable::select() {
    if (EventDispatcher* dispatcher = EventDispatcher::of(host())) {
        dispatcher->setSelected(&sceneObject());
    }
}

bool Selectable::isSelected() const {
    const EventDispatcher* dispatcher = EventDispatcher::of(host());
    return dispatcher != nullptr && attached() && dispatcher->selected() == &sceneObject();
}

// The order of the tests is the precedence: a focused control under the pointer shows Pressed
// while held and Selected after release, not Highlighted.
Selectable::State Selectable::state() const {
    if (!m_interactable) {
        return State::Disabled;
    }
    if (m_pressed) {
        return State::Pressed;
    }
    if (isSelected()) {
        return State::Selected;
    }
    return m_hovered ? State::Highlighted : State::Normal;
}

void Selectable::refreshTint() {
    Graphic* graphic = targetGraphic();
    if (graphic == nullptr) {
        return;
    }
    // White is written rather than nothing, so a tint left from ColorTint does not linger.
    if (m_transition == Transition::None) {
        graphic->setTint({1, 1, 1, 1});
        return;
    }
    switch (state()) {
        case State::Normal:
            graphic->setTint(m_colors.normal);
            break;
        case State::Highlighted:
            graphic->setTint(m_colors.highlighted);
            break;
        case State::Pressed:
            graphic->setTint(m_colors.pressed);
            break;
        case State::Selected:
            graphic->setTint(m_colors.selected);
            break;
        case State::Disabled:
            graphic->setTint(m_colors.disabled);
            break;
    }
}

Vec2 Selectable::worldCenter() const {
    return RectLayout::objectToWorld(sceneObject())
        .apply(RectLayout::objectRect(sceneObject()).center());
}

// Scores each candidate by its distance ahead over its squared total distance. Going right, an
// offset of (100, 0) scores 0.01, while (200, 0) and (100, 100) both score 0.005.
Selectable* Selectable::findSelectable(MoveDirection direction, const Filter& reachable) const {
    const Vec2 along = directionVector(direction);
    const Vec2 from = worldCenter();
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* candidate : registry()) {
        if (candidate == this || !candidate->isInteractable() ||
            candidate->m_navigation == Navigation::None) {
            continue;
        }
        const Vec2 offset = candidate->worldCenter() - from;
        const float ahead = offset.x * along.x + offset.y * along.y;
        // Also keeps the division below from zero, since a candidate with the same centre has
        // ahead equal to 0.
        if (ahead <= 0 || (reachable && !reachable(*candidate))) {
            continue;
        }
        // Favour what is close and in line: a control twice as far scores half, and one off
        // to the side loses by the square of its distance.
        const float score = ahead / (offset.x * offset.x + offset.y * offset.y);
        // On a tie the control enabled earlier stays the best.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

void Selectable::onPointerEnter(PointerEventData& /*data*/) {
    m_hovered = true;
    refreshTint();
}

void Selectable::onPointerExit(PointerEventData& /*data*/) {
    m_hovered = false;
    refreshTint();
}

void Selectable::onPointerDown(PointerEventData& data) {
    if (data.button != 0) {
        return;
    }
    if (isInteractable() && m_navigation != Navigation::None) {
        select();
    }
    m_pressed = true;
    refreshTint();
}

void Selectable::onPointerUp(PointerEventData& data) {
    // Releasing another button must not end a press of button 0.
    if (data.button != 0) {
        return;
    }
    m_pressed = false;
    refreshTint();
}

void Selectable::onSelect(BaseEventData& /*data*/) {
    refreshTint();
}

void Selectable::onDeselect(BaseEventData& /*data*/) {
    refreshTint();
}

}  // namespace engine
