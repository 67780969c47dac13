#pragma once

namespace engine {

class ComponentRegistry;
class Input;
class Renderer;
class Runtime;

/// Registers the engine's UI components under the type names templates use: RectLayout,
/// Canvas, Camera, Image, Text, Button, InputField, Slider, ScrollView, RectMask, Animator
/// and EventDispatcher.
void registerUiComponents(ComponentRegistry& registry);

/// Connects the input and rendering stages to the UI of the runtime's scene: the renderer
/// draws what the scene's canvases show, and pointer moves reach the current event dispatcher.
void connectUiStages(Runtime& runtime, Input& input, Renderer& renderer);

}  // namespace engine
