#pragma once

namespace engine {

class App;
class ComponentRegistry;

/// Registers the engine's UI components under the type names templates use: RectLayout,
/// Canvas, Camera, Image, Text, Button, InputField, Slider, ScrollView, RectMask, Animator
/// and EventDispatcher.
void registerUiComponents(ComponentRegistry& registry);

/// Adds the input, tween and rendering stages to an App, in that order, so that each frame
/// reads input first and draws last.
void addUiStages(App& app);

}  // namespace engine
