#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Base of the controls that can hold the focus (buttons, input fields, sliders): whether
/// it takes input, how keys reach it, and a colour tint on its target graphic for its state.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    /// Whether arrow keys and sticks can move the focus onto this control.
    enum class Navigation { Automatic, None };
    /// How the state shows: not at all, or by tinting the target graphic.
    enum class Transition { None, ColorTint };
    /// The look of a control.
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
    /// The tints of the states.
    struct ColorBlock {
        Color normal{1, 1, 1, 1};
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color selected{0.96f, 0.96f, 0.96f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    Selectable() = default;
    /// A copy keeps the settings; the state (hover, press) starts afresh.
    Selectable(const Selectable& other);
    ~Selectable() override;

    /// Whether the control takes input at all.
    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable) { m_interactable = interactable; }
    /// Interactable and live.
    bool isInteractable() const { return m_interactable && isActiveAndEnabled(); }
    /// Whether key navigation stops on this control.
    Navigation navigation() const { return m_navigation; }
    void setNavigation(Navigation navigation) { m_navigation = navigation; }
    /// How the state shows on the target graphic.
    Transition transition() const { return m_transition; }
    void setTransition(Transition transition) { m_transition = transition; }
    /// The tints of the states.
    const ColorBlock& colors() const { return m_colors; }
    void setColors(const ColorBlock& colors) { m_colors = colors; }

    /// The graphic the state tints; by default the first graphic on the own object.
    Graphic* targetGraphic() const;
    /// Sets the graphic the state tints.
    void setTargetGraphic(Weak<Graphic> graphic) { m_targetGraphic = graphic; }
    /// Names the target graphic by a child path below the own object, found when it wakes.
    void setTargetGraphicPath(std::string path) { m_targetGraphicPath = std::move(path); }

    /// Makes this control the selected object of the current event dispatcher.
    void select();
    /// Whether the current event dispatcher has this control selected.
    bool isSelected() const;
    /// Whether a pointer is held down on the control.
    bool isPressed() const { return m_pressed; }
    /// The state the look shows now.
    State state() const;

    /// Tells whether a candidate of the navigation can be reached at all.
    using Filter = std::function<bool(const Selectable&)>;
    /// The best control to move the focus to in a direction: the live, interactable,
    /// navigable control whose centre lies that way, nearest and most in line first. Only
    /// controls that `reachable` accepts count, when it is given.
    Selectable* findSelectable(MoveDirection direction, const Filter& reachable = {}) const;
    /// Every live selectable, in the order they came alive.
    static const std::vector<Selectable*>& all();
    /// The world position of the control's centre.
    Vec2 worldCenter() const;

    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onSelect(BaseEventData& data) override;
    void onDeselect(BaseEventData& data) override;

    void remapReferences(const CloneMap& map) override;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    /// Tints the target graphic for the current state.
    void refreshTint();

private:
    bool m_interactable = true;
    Navigation m_navigation = Navigation::Automatic;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    Weak<Graphic> m_targetGraphic;
    std::string m_targetGraphicPath;
    bool m_hovered = false;
    bool m_pressed = false;
};

}  // namespace engine
