/*
 * Checks that UI components can be built from JSON fields, and that bad fields give an error
 * naming the field. Most tests go through make(), which looks up the factory for a type and runs
 * it on parsed JSON with a small context; as() then gives the typed component for its getters to
 * be read. The later tests use the app's own registry, load the UI root from its asset file and
 * add clones to a live scene, where references to children by name are resolved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/app/App.h"
#include "engine/assets/TemplateLoader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::Color;
using engine::Component;
using engine::Vec2;
using Json = nlohmann::json;

// Resolves the one image "tile" and says where it is reading.
class TinyContext : public engine::TemplateContext {
public:
    // Any name but "tile" gives null, which lets the Image rows cover both a sprite that is found
    // and one that is missing. The caller gets its own share of the sprite, so the sprite may
    // outlive this context.
    std::shared_ptr<const engine::Sprite> sprite(std::string_view name) override {
        return name == "tile" ? m_tile : nullptr;
    }
    std::string where() const override { return "Test: components[0]"; }
    std::shared_ptr<const engine::Sprite> m_tile =
        ui_test::UiTestScene::solidSprite(64, 32, 200, 100, 50);
};

// Builds one component as a template would, without a scene or an object to hold it. An unknown
// type and a bad field both come back as an error in the result; text that is not JSON at all
// makes the parser throw instead, so the fields passed in must be well-formed.
engine::Result<std::unique_ptr<Component>> make(const std::string& type,
                                                const std::string& fields) {
    // Filled once, on the first call, and shared by the later ones.
    static engine::ComponentRegistry registry = [] {
        engine::ComponentRegistry made;
        engine::registerUiComponents(made);
        return made;
    }();
    const engine::ComponentFactory* factory = registry.find(type);
    if (factory == nullptr) {
        return engine::Error{"no factory for " + type};
    }
    // The context lives only until this function returns, so a component must copy what it needs
    // from it while it is being made.
    TinyContext context;
    return (*factory)(Json::parse(fields), context);
}

// Gives the component as its concrete type. The result must hold a value, which the callers make
// sure of first, and it keeps the ownership: the reference is valid only as long as the result is.
template <class T>
T& as(engine::Result<std::unique_ptr<Component>>& made) {
    auto* typed = dynamic_cast<T*>(made.value().get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

TEST(WidgetTemplateTest, EveryWidgetLoadsItsFields) {
    struct Case {
        const char* type;
        const char* fields;
        // Takes the result rather than the component, because the concrete type differs from row
        // to row and each check picks its own through as().
        std::function<void(engine::Result<std::unique_ptr<Component>>&)> check;
    };
    const Case cases[] = {
        {"RectLayout",
         R"({"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1], "sizeDelta": [-10, 20], "anchoredPosition": [3, 4]})",
         [](auto& made) {
             auto& layout = as<engine::RectLayout>(made);
             EXPECT_EQ(layout.anchorMax(), (Vec2{1, 0.5f}));
             EXPECT_EQ(layout.pivot(), (Vec2{0, 1}));
             // A negative size delta is valid: with stretched anchors it makes the rectangle
             // smaller than its parent.
             EXPECT_EQ(layout.sizeDelta(), (Vec2{-10, 20}));
             EXPECT_EQ(layout.anchoredPosition(), (Vec2{3, 4}));
         }},
        {"Canvas",
         R"({"sortingOrder": 7, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "screenMatch": "expand"})",
         [](auto& made) {
             auto& canvas = as<engine::Canvas>(made);
             EXPECT_EQ(canvas.sortingOrder(), 7);
             EXPECT_EQ(canvas.referenceResolution(), (Vec2{1920, 1080}));
             EXPECT_EQ(canvas.matchWidthOrHeight(), 1);
             EXPECT_EQ(canvas.screenMatch(), engine::Canvas::ScreenMatch::Expand);
         }},
        {"Image",
         R"({"sprite": "tile", "color": "#FF000080", "fillMethod": "vertical", "fillOrigin": "end", "fillAmount": 0.25, "raycastTarget": false})",
         [](auto& made) {
             auto& image = as<engine::Image>(made);
             // A failed ASSERT in a lambda leaves only the lambda, so the null sprite is not read
             // and the loop goes on with the next row.
             ASSERT_NE(image.sprite(), nullptr);
             EXPECT_EQ(image.sprite()->rect.width, 64);
             // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255, or about 0.502.
             EXPECT_NEAR(image.color().a, 128 / 255.0f, 1e-6);
             EXPECT_EQ(image.fillMethod(), engine::Image::FillMethod::Vertical);
             EXPECT_TRUE(image.fillFromEnd());
             EXPECT_EQ(image.fillAmount(), 0.25f);
             EXPECT_FALSE(image.raycastTarget());
         }},
        {"Image", R"({"sprite": "missing", "color": [0.5, 0.5, 0.5]})",
         [](auto& made) {
             auto& image = as<engine::Image>(made);
             EXPECT_EQ(image.sprite(), nullptr);  // a missing image leaves a plain rectangle
             // Three numbers are enough for a colour; the alpha is then 1.
             EXPECT_EQ(image.color(), (Color{0.5f, 0.5f, 0.5f, 1}));
         }},
        {"Text",
         R"({"text": "分数：0", "fontSize": 40, "alignment": "MiddleCenter", "color": [1, 1, 0, 1], "wrap": false})",
         [](auto& made) {
             auto& text = as<engine::Text>(made);
             // Text outside ASCII has to come through the JSON parser unchanged.
             EXPECT_EQ(text.text(), "分数：0");
             EXPECT_EQ(text.fontSize(), 40);
             EXPECT_EQ(text.alignment(), engine::TextAlign::MiddleCenter);
             EXPECT_FALSE(text.wrap());
         }},
        {"Button",
         R"({"interactable": false, "navigation": "none", "pressedColor": [0.5, 0.5, 0.5, 1]})",
         [](auto& made) {
             auto& button = as<engine::Button>(made);
             EXPECT_FALSE(button.interactable());
             EXPECT_EQ(button.navigation(), engine::Selectable::Navigation::None);
             EXPECT_EQ(button.colors().pressed, (Color{0.5f, 0.5f, 0.5f, 1}));
         }},
        {"InputField",
         R"({"characterLimit": 3, "contentType": "integerNumber", "text": "12345", "textComponent": "Text"})",
         [](auto& made) {
             auto& field = as<engine::InputField>(made);
             // The limit also holds for text from the template: with 3 allowed, "12345" is cut to
             // "123".
             EXPECT_EQ(field.text(), "123");
             EXPECT_EQ(field.contentType(), engine::InputField::ContentType::IntegerNumber);
         }},
        {"Slider",
         R"({"minValue": 1, "maxValue": 5, "wholeNumbers": true, "value": 3.4, "direction": "bottomToTop"})",
         [](auto& made) {
             auto& slider = as<engine::Slider>(made);
             // With whole numbers on, 3.4 is rounded to 3, which lies within 1 to 5.
             EXPECT_EQ(slider.value(), 3);
             EXPECT_EQ(slider.maxValue(), 5);
             EXPECT_EQ(slider.direction(), engine::Slider::Direction::BottomToTop);
         }},
        {"ScrollView",
         R"({"horizontal": false, "movementType": "clamped", "inertia": false, "decelerationRate": 0.5})",
         [](auto& made) {
             auto& view = as<engine::ScrollView>(made);
             EXPECT_FALSE(view.horizontal());
             EXPECT_EQ(view.movement(), engine::ScrollView::Movement::Clamped);
             EXPECT_FALSE(view.inertia());
             EXPECT_EQ(view.decelerationRate(), 0.5f);
         }},
        {"Animator",
         R"({"animations": {"begin": {"keys": [{"time": 0.2, "scale": 1.2}, {"time": 0, "alpha": 0}]}}})",
         [](auto& made) {
             auto& animator = as<engine::Animator>(made);
             // The names under "animations" are the triggers, so "begin" exists and "end" does
             // not. The keys are given out of time order, 0.2 before 0, and that must still load.
             EXPECT_TRUE(animator.hasTrigger("begin"));
             EXPECT_FALSE(animator.hasTrigger("end"));
         }},
        {"EventDispatcher", R"({"dragThreshold": 24})",
         [](auto& made) { EXPECT_EQ(as<engine::EventDispatcher>(made).dragThreshold(), 24); }},
        {"Camera", R"({"backgroundColor": "#102030"})",
         [](auto& made) {
             // Blue is the last pair of digits, 0x30 or 48, which gives 48 / 255. The six-digit
             // form has no alpha pair.
             EXPECT_NEAR(as<engine::Camera>(made).backgroundColor().b, 0x30 / 255.0f, 1e-6);
         }},
        {"RectMask", "{}", [](auto& made) { EXPECT_NE(made.value(), nullptr); }},
    };
    for (const Case& c : cases) {
        auto made = make(c.type, c.fields);
        // This has to come before the check, which reads the value of the result. A failure here
        // ends the whole test, so later rows do not run.
        ASSERT_TRUE(made.ok()) << c.type << ": " << made.error();
        // Adds the type and its JSON to every failure reported inside the check, which could not
        // otherwise be traced to a row.
        SCOPED_TRACE(std::string(c.type) + " " + c.fields);
        c.check(made);
    }
}

// Each row has one bad field, and the message must start with the path to it. For nested data the
// path has every level and index, as in animations.pop.keys[0].alpha, so that an author can find
// the place in a long template.
TEST(WidgetTemplateTest, MalformedFieldsAreErrorsThatNameTheField) {
    struct Case {
        const char* type;
        const char* fields;
        const char* error;
    };
    // Some expected texts are only the beginning of the message. "color: " fixes just the field
    // name and leaves the wording open, while the longer ones also fix what is said to be
    // required.
    const Case cases[] = {
        {"Image", R"({"fillAmount": 2})", "fillAmount: a number from 0 to 1 is required"},
        {"Image", R"({"color": [1, 2, 3]})", "color: "},
        {"Image", R"({"color": "#12"})", "color: "},
        {"Image", R"({"fillMethod": "radial"})",
         "fillMethod: one of \"none\", \"horizontal\", \"vertical\" is required"},
        {"Text", R"({"fontSize": "big"})", "fontSize: a whole number is required"},
        {"Text", R"({"fontSize": 0})", "fontSize: a whole number of 1 or more is required"},
        {"Text", R"({"alignment": "centre"})", "alignment: one of"},
        {"Canvas", R"({"referenceResolution": [0, 720]})",
         "referenceResolution: a width and height above 0"},
        {"RectLayout", R"({"pivot": [0.5]})", "pivot: two numbers [x, y] are required"},
        {"Button", R"({"interactable": "yes"})", "interactable: true or false is required"},
        {"InputField", R"({"characterLimit": -1})", "characterLimit: "},
        {"Slider", R"({"minValue": 5, "maxValue": 1})",
         "maxValue: a number no smaller than minValue"},
        {"ScrollView", R"({"movementType": "bouncy"})", "movementType: one of"},
        {"Animator", R"({"animations": []})",
         "animations: an object of named animations is required"},
        {"Animator", R"({"animations": {"pop": {"keys": [{"scale": 1}]}}})",
         "animations.pop.keys[0]: an object with a \"time\""},
        {"Animator", R"({"animations": {"pop": {"keys": [{"time": 0, "alpha": 3}]}}})",
         "animations.pop.keys[0].alpha: a number from 0 to 1"},
    };
    for (const Case& c : cases) {
        auto made = make(c.type, c.fields);
        ASSERT_FALSE(made.ok()) << c.type << " " << c.fields;
        // rfind with position 0 can only match at the very start, so this asks whether the message
        // begins with the expected text; finding it further on does not count.
        EXPECT_EQ(made.error().rfind(c.error, 0), 0u)
            << c.type << " " << c.fields << " gave: " << made.error();
    }
}

// The tests above fill a registry of their own, so this one makes sure that the app's registry has
// the types as well. Camera and EventDispatcher are among them because the UI root template needs
// both.
TEST(WidgetTemplateTest, TheAppKnowsEveryWidgetType) {
    testing_support::EngineTestApp test;
    for (const char* type :
         {"RectLayout", "Canvas", "Camera", "Image", "Text", "Button", "InputField", "Slider",
          "ScrollView", "RectMask", "Animator", "EventDispatcher"}) {
        EXPECT_TRUE(test.app().runtime().componentTypes().contains(type)) << type;
    }
}

// The built-in UI root: a camera and the event dispatcher, as the panel manager expects.
TEST(WidgetTemplateTest, BuiltInUiRootBringsTheCameraAndTheEventDispatcher) {
    // A bare app is used here: UiTestScene would bring an event dispatcher of its own, and the
    // check on the current dispatcher needs the one from the template.
    testing_support::EngineTestApp test;
    std::ifstream file(std::string(VORNEX_FIXTURES_DIR) +
                       "/../../assets/resources/UnAssetBundle/UIRoot.json");
    // Without this check a wrong path would show up only as an error about empty JSON.
    ASSERT_TRUE(file.good());
    std::stringstream json;
    json << file.rdbuf();
    // The last argument looks up sprites by name; it finds none, since only the objects and their
    // components matter here.
    auto loaded = engine::TemplateLoader::load("UnAssetBundle/UIRoot", json.str(),
                                               test.app().runtime().componentTypes(),
                                               [](std::string_view) { return nullptr; });
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The loaded template stays as it is and a clone enters the scene, so the lookups below go
    // through the copy.
    engine::SceneObject& root = test.scene().addRoot(loaded.value()->clone());
    EXPECT_EQ(root.name(), "UIRoot");
    ASSERT_NE(root.find("UICamera"), nullptr);
    EXPECT_NE(root.find("UICamera")->getComponent<engine::Camera>(), nullptr);
    ASSERT_NE(root.find("EventSystem"), nullptr);
    // The dispatcher must have made itself the current one by being added to the scene; no frame
    // is run for it.
    EXPECT_EQ(root.find("EventSystem")->getComponent<engine::EventDispatcher>(),
              engine::EventDispatcher::current());
}

TEST(WidgetTemplateTest, NativeSizeTakesTheSpritesPixelSize) {
    ui_test::UiTestScene ui;
    engine::Image& image = ui.box(ui.canvasObject, "Icon", {10, 10}, {0, 0}, {1, 1, 1, 1});
    image.setSprite(ui_test::UiTestScene::solidSprite(64, 32, 1, 2, 3));
    // The anchors coincide at the centre, so the size of 10 x 10 is replaced by exactly the
    // sprite's 64 x 32, with no share of the canvas added.
    image.setNativeSize();
    EXPECT_EQ(image.sceneObject().getComponent<engine::RectLayout>()->size(), (Vec2{64, 32}));
}

// References a widget names by child path are found once the object is live, also in clones.
TEST(WidgetTemplateTest, ClonedWidgetsFindTheirOwnChildren) {
    ui_test::UiTestScene ui;
    // The names are only stored at this point: the component has no object yet, and the children
    // are created further down.
    auto made = make("InputField", R"({"textComponent": "Shown", "placeholder": "Hint"})");
    ASSERT_TRUE(made.ok());
    // Never added to a scene, so the original stays a mere template and only its clone goes live.
    engine::SceneObject original("Field");
    original.addComponent(std::move(made.value()));
    original.createChild("Shown").addComponent<engine::Text>();
    original.createChild("Hint").addComponent<engine::Text>();

    engine::SceneObject& copy = ui.canvasObject.addChild(original.clone());
    auto* field = copy.getComponent<engine::InputField>();
    ASSERT_NE(field, nullptr);
    // Both are compared with the children of the copy. A clone that had taken over pointers from
    // the original would give the original's Text components and fail here.
    EXPECT_EQ(field->textComponent(), copy.find("Shown")->getComponent<engine::Text>());
    EXPECT_EQ(field->placeholder(), copy.find("Hint")->getComponent<engine::Text>());
}

}  // namespace
