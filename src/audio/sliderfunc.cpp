/*
 * Logs a slider's value whenever it changes. SliderTest connects a listener to the slider, and
 * each change then runs ValueChanged, which reads the value from the slider again. Each call to
 * SliderTest adds a connection, so after two calls ValueChanged is connected twice.
 */
#include "audio/sliderfunc.h"

#include <string>

#include "engine/base/DecimalText.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"

namespace {

/// The shortest text that reads back as the same float: 0.5, 1, 0.33333334.
std::string shortest(float value) {
    return engine::DecimalText::shortest(value);
}

}  // namespace

void sliderfunc::SliderTest(float /*value*/) {
    engine::Slider* target = slider.get();
    if (target == nullptr) {
        engine::Log::error("sliderfunc on " + sceneObject().name() + ": no slider is set");
        return;
    }
    // The lambda holds a weak handle rather than `this`, so a change signalled after this
    // component is gone does nothing.
    engine::Weak<sliderfunc> self(this);
    m_listeners.push_back(target->onValueChanged().connect([self](float changed) {
        if (self) {
            self->ValueChanged(changed);
        }
    }));
}

void sliderfunc::ValueChanged(float /*value*/) {
    engine::Slider* target = slider.get();
    if (target == nullptr) {
        engine::Log::error("sliderfunc on " + sceneObject().name() + ": no slider is set");
        return;
    }
    engine::Log::info("音效大小：" + shortest(target->value()));
}
