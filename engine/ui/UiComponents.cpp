/*
 * Builds UI components from the JSON fields of scene templates and joins the UI to the renderer
 * and the input. A factory creates the component with its defaults, lets a FieldReader pass the
 * fields to setters, and returns the component or an error. References to other objects are taken
 * as child paths and only stored here, since a new component belongs to no object yet.
 * registerUiComponents makes the factories known by name; connectUiStages is a separate step that
 * lets the renderer fetch frames from the running scene and routes pointer moves to the event
 * dispatcher.
 */
#include "engine/ui/UiComponents.h"

#include <algorithm>
#include <memory>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/FieldReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCollector.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using Made = Result<std::unique_ptr<Component>>;

// Ends a factory once the last field has been read, as problems gather in the reader instead of
// stopping the factory. On a failure the half-filled component is destroyed with this parameter,
// so the caller gets a fully read component or an error.
Made done(std::unique_ptr<Component> component, const FieldReader& read) {
    if (!read.ok()) {
        return read.asError();
    }
    return component;
}

// ---- shared field groups ------------------------------------------------------------------

void readGraphic(FieldReader& read, Graphic& graphic) {
    read.color("color", [&](Color c) { graphic.setColor(c); });
    read.boolean("raycastTarget", [&](bool b) { graphic.setRaycastTarget(b); });
}

void readSelectable(FieldReader& read, Selectable& control) {
    read.boolean("interactable", [&](bool b) { control.setInteractable(b); });
    read.choice<Selectable::Navigation>(
        "navigation",
        {{"automatic", Selectable::Navigation::Automatic}, {"none", Selectable::Navigation::None}},
        [&](Selectable::Navigation n) { control.setNavigation(n); });
    read.choice<Selectable::Transition>(
        "transition",
        {{"colorTint", Selectable::Transition::ColorTint}, {"none", Selectable::Transition::None}},
        [&](Selectable::Transition t) { control.setTransition(t); });
    // setColors replaces the whole block, so the present tints are copied first and changed one by
    // one. With only pressedColor given, the other four keep their defaults, such as opaque white
    // for normal.
    Selectable::ColorBlock colors = control.colors();
    read.color("normalColor", [&](Color c) { colors.normal = c; });
    read.color("highlightedColor", [&](Color c) { colors.highlighted = c; });
    read.color("pressedColor", [&](Color c) { colors.pressed = c; });
    read.color("selectedColor", [&](Color c) { colors.selected = c; });
    read.color("disabledColor", [&](Color c) { colors.disabled = c; });
    control.setColors(colors);
    read.text("targetGraphic",
              [&](const std::string& path) { control.setTargetGraphicPath(path); });
}

// ---- factories ----------------------------------------------------------------------------

Made makeRectLayout(const Json& fields, TemplateContext&) {
    auto layout = std::make_unique<RectLayout>();
    FieldReader read(fields);
    read.vec2("anchorMin", [&](Vec2 v) { layout->setAnchorMin(v); });
    read.vec2("anchorMax", [&](Vec2 v) { layout->setAnchorMax(v); });
    read.vec2("pivot", [&](Vec2 v) { layout->setPivot(v); });
    read.vec2("sizeDelta", [&](Vec2 v) { layout->setSizeDelta(v); });
    read.vec2("anchoredPosition", [&](Vec2 v) { layout->setAnchoredPosition(v); });
    return done(std::move(layout), read);
}

Made makeCanvas(const Json& fields, TemplateContext&) {
    auto canvas = std::make_unique<Canvas>();
    FieldReader read(fields);
    read.integer("sortingOrder", [&](int order) { canvas->setSortingOrder(order); });
    read.choice<Canvas::ScaleMode>("scaleMode",
                                   {{"scaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize},
                                    {"constantPixelSize", Canvas::ScaleMode::ConstantPixelSize}},
                                   [&](Canvas::ScaleMode mode) { canvas->setScaleMode(mode); });
    // The lambda reports a bad value through the reader that called it. fail makes done return an
    // error at the end, and the return keeps the value away from the canvas; the range checks in
    // the other factories work the same way.
    read.vec2("referenceResolution", [&](Vec2 size) {
        if (size.x <= 0 || size.y <= 0) {
            read.fail("referenceResolution", "a width and height above 0 are required");
            return;
        }
        canvas->setReferenceResolution(size);
    });
    read.vec2("uprightReferenceResolution", [&](Vec2 size) {
        // Upright means strictly taller than wide: 1080 by 1920 passes, 1000 by 1000 is refused.
        if (size.x <= 0 || size.y <= 0 || size.y <= size.x) {
            read.fail("uprightReferenceResolution",
                      "a width and height above 0, the height the larger, are required");
            return;
        }
        canvas->setUprightReferenceResolution(size);
    });
    read.number("matchWidthOrHeight", [&](float match) {
        if (match < 0 || match > 1) {
            read.fail("matchWidthOrHeight", "a number from 0 to 1 is required");
            return;
        }
        canvas->setMatchWidthOrHeight(match);
    });
    read.choice<Canvas::ScreenMatch>(
        "screenMatch",
        {{"blend", Canvas::ScreenMatch::Blend}, {"expand", Canvas::ScreenMatch::Expand}},
        [&](Canvas::ScreenMatch match) { canvas->setScreenMatch(match); });
    return done(std::move(canvas), read);
}

Made makeCamera(const Json& fields, TemplateContext&) {
    auto camera = std::make_unique<Camera>();
    FieldReader read(fields);
    read.color("backgroundColor", [&](Color c) { camera->setBackgroundColor(c); });
    // UiCollector takes the background of the active camera with the lowest depth, so a second
    // camera needs a smaller number to take over.
    read.integer("depth", [&](int depth) { camera->setDepth(depth); });
    return done(std::move(camera), read);
}

// Needs the template context, unlike the other factories here, because a sprite name must be
// turned into an image while the template is read.
Made makeImage(const Json& fields, TemplateContext& context) {
    auto image = std::make_unique<Image>();
    FieldReader read(fields);
    readGraphic(read, *image);
    // A missing image is the context's to report; the control stays, drawn as a plain rect.
    read.text("sprite", [&](const std::string& name) { image->setSprite(context.sprite(name)); });
    read.choice<Image::FillMethod>("fillMethod",
                                   {{"none", Image::FillMethod::None},
                                    {"horizontal", Image::FillMethod::Horizontal},
                                    {"vertical", Image::FillMethod::Vertical}},
                                   [&](Image::FillMethod method) { image->setFillMethod(method); });
    read.choice<bool>("fillOrigin", {{"start", false}, {"end", true}},
                      [&](bool fromEnd) { image->setFillFromEnd(fromEnd); });
    read.number("fillAmount", [&](float amount) {
        if (amount < 0 || amount > 1) {
            read.fail("fillAmount", "a number from 0 to 1 is required");
            return;
        }
        image->setFillAmount(amount);
    });
    read.boolean("preserveAspect", [&](bool b) { image->setPreserveAspect(b); });
    return done(std::move(image), read);
}

Made makeText(const Json& fields, TemplateContext&) {
    auto text = std::make_unique<Text>();
    FieldReader read(fields);
    readGraphic(read, *text);
    read.text("text", [&](const std::string& value) { text->setText(value); });
    // Text::setFontSize would quietly raise 0 to 1; refusing it here brings the mistake to light.
    // No upper limit is needed, since Text rasterises at kMaxFontPixels at most and stretches the
    // glyphs from there.
    read.integer("fontSize", [&](int size) {
        if (size < 1) {
            read.fail("fontSize", "a whole number of 1 or more is required");
            return;
        }
        text->setFontSize(size);
    });
    read.choice<TextAlign>("alignment",
                           {{"upperLeft", TextAlign::UpperLeft},
                            {"upperCenter", TextAlign::UpperCenter},
                            {"upperRight", TextAlign::UpperRight},
                            {"middleLeft", TextAlign::MiddleLeft},
                            {"middleCenter", TextAlign::MiddleCenter},
                            {"middleRight", TextAlign::MiddleRight},
                            {"lowerLeft", TextAlign::LowerLeft},
                            {"lowerCenter", TextAlign::LowerCenter},
                            {"lowerRight", TextAlign::LowerRight}},
                           [&](TextAlign align) { text->setAlignment(align); });
    read.boolean("wrap", [&](bool wrap) { text->setWrap(wrap); });
    // Takes precedence over wrap: Text::describe sets no wrap width when this is on, so a template
    // may give both.
    read.boolean("shrinkToFit", [&](bool shrink) { text->setShrinkToFit(shrink); });
    return done(std::move(text), read);
}

Made makeButton(const Json& fields, TemplateContext&) {
    auto button = std::make_unique<Button>();
    FieldReader read(fields);
    readSelectable(read, *button);
    return done(std::move(button), read);
}

Made makeInputField(const Json& fields, TemplateContext&) {
    auto field = std::make_unique<InputField>();
    FieldReader read(fields);
    readSelectable(read, *field);
    read.text("textComponent", [&](const std::string& path) { field->setTextComponentPath(path); });
    read.text("placeholder", [&](const std::string& path) { field->setPlaceholderPath(path); });
    // 0 passes, as it stands for no limit; only negative numbers are refused.
    read.integer("characterLimit", [&](int limit) {
        if (limit < 0) {
            read.fail("characterLimit", "a whole number of 0 (no limit) or more is required");
            return;
        }
        field->setCharacterLimit(limit);
    });
    read.choice<InputField::ContentType>(
        "contentType",
        {{"standard", InputField::ContentType::Standard},
         {"integerNumber", InputField::ContentType::IntegerNumber},
         {"decimalNumber", InputField::ContentType::DecimalNumber},
         {"alphanumeric", InputField::ContentType::Alphanumeric},
         {"password", InputField::ContentType::Password}},
        [&](InputField::ContentType type) { field->setContentType(type); });
    // Read after characterLimit and contentType, so both are in place when setText runs, whatever
    // the order of the fields in the JSON.
    read.text("text", [&](const std::string& value) { field->setText(value); });
    return done(std::move(field), read);
}

Made makeSlider(const Json& fields, TemplateContext&) {
    auto slider = std::make_unique<Slider>();
    FieldReader read(fields);
    readSelectable(read, *slider);
    // setRange takes both ends at once, so they are gathered here first; an end that is not given
    // keeps 0 or 1. A template with minValue 5 and no maxValue therefore fails, since 1 is below
    // 5.
    float low = 0;
    float high = 1;
    read.number("minValue", [&](float v) { low = v; });
    read.number("maxValue", [&](float v) { high = v; });
    // Compared only while the reader is fine: after an unreadable number a local still holds its
    // default, and a second error would mislead. setRange itself would raise the maximum to the
    // minimum without a word.
    if (read.ok() && high < low) {
        read.fail("maxValue", "a number no smaller than minValue is required");
    }
    slider->setRange(low, high);
    read.boolean("wholeNumbers", [&](bool whole) { slider->setWholeNumbers(whole); });
    read.choice<Slider::Direction>("direction",
                                   {{"leftToRight", Slider::Direction::LeftToRight},
                                    {"rightToLeft", Slider::Direction::RightToLeft},
                                    {"bottomToTop", Slider::Direction::BottomToTop},
                                    {"topToBottom", Slider::Direction::TopToBottom}},
                                   [&](Slider::Direction d) { slider->setDirection(d); });
    // Must come after the range and wholeNumbers, because the slider fits a value to both. Against
    // the starting range of 0 to 1, a value of 50 meant for 0 to 100 would be cut to 1. Nobody can
    // be listening yet, so the quiet setter loses nothing.
    read.number("value", [&](float v) { slider->setValueWithoutNotify(v); });
    read.text("fillRect", [&](const std::string& path) { slider->setFillPath(path); });
    read.text("handleRect", [&](const std::string& path) { slider->setHandlePath(path); });
    return done(std::move(slider), read);
}

Made makeScrollView(const Json& fields, TemplateContext&) {
    auto view = std::make_unique<ScrollView>();
    FieldReader read(fields);
    read.text("content", [&](const std::string& path) { view->setContentPath(path); });
    read.text("viewport", [&](const std::string& path) { view->setViewportPath(path); });
    read.boolean("horizontal", [&](bool b) { view->setHorizontal(b); });
    read.boolean("vertical", [&](bool b) { view->setVertical(b); });
    read.choice<ScrollView::Movement>("movementType",
                                      {{"elastic", ScrollView::Movement::Elastic},
                                       {"clamped", ScrollView::Movement::Clamped},
                                       {"unrestricted", ScrollView::Movement::Unrestricted}},
                                      [&](ScrollView::Movement m) { view->setMovement(m); });
    // Not checked here: the setter raises a negative time to 0.
    read.number("elasticity", [&](float seconds) { view->setElasticity(seconds); });
    read.boolean("inertia", [&](bool b) { view->setInertia(b); });
    // The setter would clamp 1.5 to 1; the template gets an error instead. The number is the share
    // of speed kept per second, so 0.1 turns a speed of 500 into 50 after one second.
    read.number("decelerationRate", [&](float rate) {
        if (rate < 0 || rate > 1) {
            read.fail("decelerationRate", "a number from 0 to 1 is required");
            return;
        }
        view->setDecelerationRate(rate);
    });
    return done(std::move(view), read);
}

// {"animations": {"begin": {"target": "Button", "keys": [{"time": 0, "scale": [1, 1, 1]},
//  {"time": 0.17, "scale": [0.8, 0.8, 1], "alpha": 0}]}}}
Made makeAnimator(const Json& fields, TemplateContext&) {
    // Clips are nested too deep for one reader, so the outer levels are checked by hand, and a bad
    // clip or key returns at once instead of waiting for done. The animator is then destroyed,
    // along with the clips already added.
    auto animator = std::make_unique<Animator>();
    // Tested before the lookup, since reading a missing key with [] from a const JSON value is
    // undefined in the nlohmann library. An animator without animations is valid and simply gets
    // no clips.
    if (!fields.contains("animations")) {
        return std::unique_ptr<Component>(std::move(animator));
    }
    const Json& animations = fields["animations"];
    if (!animations.is_object()) {
        return Error{"animations: an object of named animations is required"};
    }
    for (const auto& [trigger, described] : animations.items()) {
        // The path grows with each level, so that an error names its exact place: a bad alpha in
        // the second key of begin is reported under animations.begin.keys[1].
        const std::string where = "animations." + trigger;
        // The order of the tests matters: contains guards the lookups that follow it. Past this
        // point the clip has at least one key.
        if (!described.is_object() || !described.contains("keys") ||
            !described["keys"].is_array() || described["keys"].empty()) {
            return Error{where + ": an object with a non-empty \"keys\" list is required"};
        }
        Animator::Clip clip;
        FieldReader read(described);
        read.text("target", [&](const std::string& path) { clip.target = path; });
        if (!read.ok()) {
            return Error{where + "." + read.error()};
        }
        const Json& keys = described["keys"];
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string keyWhere = where + ".keys[" + std::to_string(i) + "]";
            if (!keys[i].is_object() || !keys[i].contains("time")) {
                return Error{keyWhere + ": an object with a \"time\" is required"};
            }
            Animator::Key key;
            FieldReader keyRead(keys[i]);
            keyRead.number("time", [&](float t) {
                if (t < 0) {
                    keyRead.fail("time", "a number of 0 or more is required");
                    return;
                }
                key.time = t;
            });
            // Read by hand because two forms are allowed. 0.8 means 0.8 on all three axes, while
            // [0.8, 0.8] becomes (0.8, 0.8, 1), leaving depth unscaled. A wrong form is reported
            // through keyRead and caught with the key's other errors below.
            if (keys[i].contains("scale")) {
                const Json& scale = keys[i]["scale"];
                if (scale.is_number()) {
                    const float uniform = scale.get<float>();
                    key.scale = Vec3{uniform, uniform, uniform};
                } else if (scale.is_array() && (scale.size() == 2 || scale.size() == 3) &&
                           std::all_of(scale.begin(), scale.end(),
                                       [](const Json& v) { return v.is_number(); })) {
                    key.scale = Vec3{scale[0].get<float>(), scale[1].get<float>(),
                                     scale.size() == 3 ? scale[2].get<float>() : 1.0f};
                } else {
                    keyRead.fail("scale", "a number or two or three numbers are required");
                }
            }
            keyRead.color("color", [&](Color c) { key.color = c; });
            keyRead.number("alpha", [&](float a) {
                if (a < 0 || a > 1) {
                    keyRead.fail("alpha", "a number from 0 to 1 is required");
                    return;
                }
                key.alpha = a;
            });
            // Checked before the key is stored, so a clip holds only keys that were read without
            // error.
            if (!keyRead.ok()) {
                return Error{keyWhere + "." + keyRead.error()};
            }
            clip.keys.push_back(key);
        }
        animator->addClip(trigger, std::move(clip));
    }
    return std::unique_ptr<Component>(std::move(animator));
}

// A mask has no settings, so its fields are not looked at and cannot fail.
Made makeRectMask(const Json&, TemplateContext&) {
    return std::unique_ptr<Component>(std::make_unique<RectMask>());
}

Made makeEventDispatcher(const Json& fields, TemplateContext&) {
    auto dispatcher = std::make_unique<EventDispatcher>();
    FieldReader read(fields);
    read.number("dragThreshold", [&](float pixels) { dispatcher->setDragThreshold(pixels); });
    read.boolean("navigation", [&](bool enabled) { dispatcher->setNavigationEnabled(enabled); });
    return done(std::move(dispatcher), read);
}

}  // namespace

// These strings belong to the template format. Renaming one stops templates that use it from
// finding their factory, while a C++ class can be renamed freely as long as its string stays.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add("RectLayout", makeRectLayout);
    registry.add("Canvas", makeCanvas);
    registry.add("Camera", makeCamera);
    registry.add("Image", makeImage);
    registry.add("Text", makeText);
    registry.add("Button", makeButton);
    registry.add("InputField", makeInputField);
    registry.add("Slider", makeSlider);
    registry.add("ScrollView", makeScrollView);
    registry.add("Animator", makeAnimator);
    registry.add("RectMask", makeRectMask);
    registry.add("EventDispatcher", makeEventDispatcher);
}

// The callbacks keep a plain pointer to the runtime, so it must outlive their use by the renderer
// and the input.
void connectUiStages(Runtime& runtime, Input& input, Renderer& renderer) {
    // The scene is looked up on every frame: loading a scene replaces it.
    Runtime* owner = &runtime;
    renderer.setFrameSource(
        [owner](int renderWidth, int renderHeight, UiFrame& frame) {
            // Collects commands and hits together, by the default arguments, so the frame's hit
            // list matches what it draws.
            UiCollector::collect(owner->scene(), renderWidth, renderHeight, frame);
        },
        [owner] { return owner->sceneChanges(); });
    input.setPointerMovedListener([owner](Vec2 pixel) {
        // Looked up on each move, as there may be no dispatcher; the move is then dropped.
        if (EventDispatcher* dispatcher = EventDispatcher::of(owner)) {
            dispatcher->pointerMoved(pixel);
        }
    });
}

}  // namespace engine
