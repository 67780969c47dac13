#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GuiEvent.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Input;

/// Turns the pointer and the keys into UI events. Pointers are hit-tested against what is
/// drawn (topmost first); the object hit and its ancestors receive enter, exit, down, up,
/// click and the drag events through the handler interfaces. It holds the selected (focused)
/// object, moves the selection with the arrow keys or a pad's stick between selectable
/// controls by their positions, and submits it with Return, Enter, Space, a remote's centre
/// key or the pad's first button. The keys reach only controls a player can see and press:
/// what a page drawn over them covers is skipped, and a covered selection is not submitted.
/// The first live dispatcher of the scene is the current one.
class EventDispatcher : public Cloneable<EventDispatcher> {
public:
    EventDispatcher() = default;
    /// A copy keeps the settings; selection and pointer state start afresh.
    EventDispatcher(const EventDispatcher& other);
    ~EventDispatcher() override;

    /// The dispatcher that takes input now in any scene, or nullptr (for tests and tools).
    static EventDispatcher* current();
    /// The dispatcher that takes input now in the scene of `host`, or nullptr; a component
    /// asks with its own host().
    static EventDispatcher* of(const Host* host);

    // ---- selection ----------------------------------------------------------------------------
    /// The selected object, or nullptr.
    SceneObject* selected() const { return m_selected.get(); }
    /// Selects an object (nullptr clears), sending deselect to the old and select to the new.
    void setSelected(SceneObject* object);
    /// What a first navigation key selects when nothing is selected.
    void setFirstSelected(SceneObject* object) { m_firstSelected = object; }
    /// The object set with setFirstSelected, if it still exists.
    SceneObject* firstSelected() const { return m_firstSelected.get(); }
    /// Whether a player can see and press the control now: its centre is on the screen and
    /// a pointer there would hit the control itself or a child of it, not a graphic drawn
    /// over it (another page on a higher canvas, say).
    bool canReach(const Selectable& control) const;

    // ---- keys ---------------------------------------------------------------------------------
    /// Whether a submit key went down this frame: Return, keypad Enter, Space, a remote's
    /// centre key or any pad's first button.
    static bool submitKeyDown(const Input& input);
    /// Whether a submit key that types no text (any but Space) went down this frame.
    static bool confirmKeyDown(const Input& input);
    /// Whether a key that backs out went down this frame: Escape (the Back key of Android
    /// remotes and phones arrives as Escape) or any pad's second button.
    static bool cancelKeyDown(const Input& input);

    // ---- pointer ------------------------------------------------------------------------------
    /// Pixels a pressed pointer moves before a drag begins.
    float dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(float pixels) { m_dragThreshold = pixels < 0 ? 0 : pixels; }
    /// Whether keys and pads move and submit the selection.
    bool navigationEnabled() const { return m_navigation; }
    void setNavigationEnabled(bool enabled) { m_navigation = enabled; }
    /// The pointer moved (the input stage calls this before presses and releases).
    void pointerMoved(Vec2 pixel);
    /// The topmost object a pointer at this render pixel hits, or nullptr.
    SceneObject* raycast(Vec2 pixel) const;
    /// The object the pointer is over, or nullptr.
    SceneObject* hovered() const { return m_pointer.pointerEnter.get(); }
    /// The pointer's state as handlers saw it last.
    const PointerEventData& pointerData() const { return m_pointer; }

    /// The component of type H on the object or its nearest ancestor that has a live one,
    /// with the object it sits on.
    template <class H>
    static H* findHandler(SceneObject* object, SceneObject** holder = nullptr);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onGuiEvent(const GuiEvent& event) override;

private:
    void press(Vec2 pixel, int button);
    void release(Vec2 pixel, int button);
    void updateHover(SceneObject* hit);
    void navigate(MoveDirection direction);
    MoveDirection navigationThisFrame();
    Selectable* defaultSelection(const Selectable::Filter& reachable) const;
    /// Tells which controls a player can reach, as the screen is now (one hit-test pass).
    Selectable::Filter reachability() const;
    /// Whether the selected object takes keys: it is no control, or a control in reach.
    bool selectionInReach(SceneObject& selected, const Selectable::Filter& reachable) const;

    Weak<SceneObject> m_selected;
    Weak<SceneObject> m_firstSelected;
    PointerEventData m_pointer;
    bool m_pressed = false;
    float m_dragThreshold = 10;
    bool m_navigation = true;
    Vec2 m_lastAxes;
};

// ---- handler lookup -------------------------------------------------------------------------

template <class H>
H* EventDispatcher::findHandler(SceneObject* object, SceneObject** holder) {
    for (SceneObject* node = object; node != nullptr; node = node->parent()) {
        for (size_t i = 0; i < node->componentCount(); ++i) {
            Component* component = node->component(i);
            if (!component->isActiveAndEnabled()) {
                continue;
            }
            if (auto* handler = dynamic_cast<H*>(component)) {
                if (holder != nullptr) {
                    *holder = node;
                }
                return handler;
            }
        }
    }
    return nullptr;
}

}  // namespace engine
