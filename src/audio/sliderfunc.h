#pragma once

#include <vector>

#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"
#include "engine/ui/Slider.h"

/// Reports a volume slider's value to the engine log; it changes no volume itself.
class sliderfunc : public engine::Component {
public:
    /// The slider, set by the scene or template that carries this component.
    engine::Weak<engine::Slider> slider;

    /// Adds ValueChanged as one more listener to the slider's value changes; `value` is unused.
    void SliderTest(float value);
    /// Writes "音效大小：" and the slider's current value (not the argument) to the engine log.
    void ValueChanged(float value);

private:
    std::vector<engine::Connection> m_listeners;
};
