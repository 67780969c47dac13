#pragma once

#include <functional>
#include <utility>

#include "engine/scene/Component.h"

namespace testing_support {

/// Runs `action` once, in the component's first update: work the game does during a frame,
/// right after the components made before it and before the frame's end.
class OnFirstUpdate : public engine::Component {
public:
    std::function<void()> action;

protected:
    void update() override {
        if (action) {
            std::exchange(action, nullptr)();
        }
    }
};

}  // namespace testing_support
