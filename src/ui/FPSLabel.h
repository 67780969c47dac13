#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"
#include "ui/FPS.h"

namespace engine {
class Text;
}

/// Shows the frame rate in the top left corner above every page: the program's --fps option
/// puts one on an object of its own.
class FPSLabel : public engine::Component {
public:
    /// Builds the meter's canvas and label below `host`.
    static FPSLabel& create(engine::SceneObject& host);

    const FPS& meter() const { return m_meter; }

protected:
    void awake() override;
    void update() override;

private:
    FPS m_meter;
    engine::Weak<engine::Text> m_label;
};
