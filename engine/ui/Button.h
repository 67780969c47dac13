#pragma once

#include <memory>

#include "engine/base/Signal.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A control that acts when clicked or, while it has the focus, submitted with a key.
class Button : public Cloneable<Button, Selectable>,
               public PointerClickHandler,
               public SubmitHandler {
public:
    Button() = default;
    /// A copy keeps the look and settings; listeners stay with the original.
    Button(const Button& other) : Cloneable(other) {}

    /// Listeners stay connected while their Connection lives.
    Signal<>& onClick() { return m_onClick; }
    /// Disconnects every listener (also from inside a listener).
    void removeAllListeners() { m_onClick.disconnectAll(); }
    /// Acts as a click does, when the button is interactable and live.
    void press();

    void onPointerClick(PointerEventData& data) override;
    void onSubmit(BaseEventData& data) override;

private:
    Signal<> m_onClick;
};

}  // namespace engine
