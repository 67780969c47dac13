#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// Clips everything below its object to the object's rectangle, for drawing and for pointer
/// hits (a scroll view's viewport carries one).
class RectMask : public Cloneable<RectMask> {};

}  // namespace engine
