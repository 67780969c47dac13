#pragma once

#include <functional>
#include <memory>

#include "engine/scene/SceneObject.h"

/// Receives a freshly cloned object; the receiver owns it and places it in the scene.
using LoadedFunc = std::function<void(std::unique_ptr<engine::SceneObject> gameObj)>;
