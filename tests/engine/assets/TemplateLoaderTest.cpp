/*
 * Checks how JSON text becomes a scene object tree and how a bad text is refused. A test builds a
 * registry with the asset components and a small probe component, hands it to the loader with a
 * lookup that knows a single sprite, then inspects the tree or the error. The helpers make
 * registry and lookup afresh, so tests share no state. Errors are compared as text, which fixes
 * their wording and the JSON path in them. Size limits are tried by depth, by width and by name
 * length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetComponents.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/assets/TemplateLoader.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RectLayout.h"

namespace {

using engine::ComponentRegistry;
using engine::TemplateLoader;

/// A component with one number field, read the way widget factories read theirs.
class Probe : public engine::Cloneable<Probe> {
public:
    int value = 0;
};

// Returns a new registry by value. The Probe factory can fail in two ways, by throwing while it
// reads JSON and by returning an Error.
ComponentRegistry registry() {
    ComponentRegistry types;
    engine::registerAssetComponents(types);
    types.add("Probe",
              [](const nlohmann::json& fields,
                 engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
                  auto probe = std::make_unique<Probe>();
                  // get<int>() throws on a text: the loader must turn that into an error.
                  probe->value = fields.value("value", 0);
                  // The error starts with the field name, and the loader puts its own path in
                  // front: "Page_Game: components[0]." and then "value: must not be negative".
                  if (probe->value < 0) {
                      return engine::Error{"value: must not be negative"};
                  }
                  return std::unique_ptr<engine::Component>(std::move(probe));
              });
    return types;
}

// The lambda shares ownership of the sprite, so the lookup stays valid after this function
// returns. A name other than "bg" gives an empty pointer, which stands for a missing image.
engine::SpriteLookup oneSprite() {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "bg";
    return [sprite](std::string_view name) {
        return name == "bg" ? sprite : std::shared_ptr<const engine::Sprite>();
    };
}

TEST(TemplateLoader, BuildsTheTreeWithItsComponents) {
    const ComponentRegistry types = registry();
    const char* json = R"({
        "name": "Page_Game", "layer": 5, "scale": 2,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -10], "pos": [10, -4]},
        "components": [{"type": "Probe", "value": 7}],
        "children": [
            {"name": "Img_bg", "components": [{"type": "SpriteDisplay", "sprite": "bg"}]},
            {"name": "Tran_Game", "active": false, "scale": [1, 3],
             "children": [{"name": "Cell"}]}
        ]})";
    auto loaded = TemplateLoader::load("Page_Game", json, types, oneSprite());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const engine::SceneObject& root = loaded.value()->root();
    EXPECT_EQ(root.name(), "Page_Game");
    EXPECT_EQ(root.layer(), 5);
    // One number scales the three axes alike.
    EXPECT_EQ(root.transform().localScale(), (engine::Vec3{2, 2, 2}));
    auto* layout = root.getComponent<engine::RectLayout>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->anchorMin(), (engine::Vec2{0, 0}));
    EXPECT_EQ(layout->anchorMax(), (engine::Vec2{1, 1}));
    // The rect names no pivot, so this is the default, the middle.
    EXPECT_EQ(layout->pivot(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(layout->sizeDelta(), (engine::Vec2{-20, -10}));
    EXPECT_EQ(layout->anchoredPosition(), (engine::Vec2{10, -4}));
    // No layout component is made for an object whose JSON has no rect.
    EXPECT_EQ(root.find("Img_bg")->getComponent<engine::RectLayout>(), nullptr);
    ASSERT_NE(root.getComponent<Probe>(), nullptr);
    EXPECT_EQ(root.getComponent<Probe>()->value, 7);
    ASSERT_NE(root.find("Img_bg"), nullptr);
    ASSERT_NE(root.find("Img_bg")->getComponent<engine::SpriteDisplay>(), nullptr);
    EXPECT_EQ(root.find("Img_bg")->getComponent<engine::SpriteDisplay>()->sprite()->name, "bg");
    EXPECT_FALSE(root.find("Tran_Game")->activeSelf());
    // Two numbers set x and y and leave z at 1.
    EXPECT_EQ(root.find("Tran_Game")->transform().localScale(), (engine::Vec3{1, 3, 1}));
    EXPECT_NE(root.find("Tran_Game/Cell"), nullptr);

    auto copy = loaded.value()->clone();
    ASSERT_NE(copy->find("Img_bg"), nullptr);
    EXPECT_NE(copy->find("Img_bg")->getComponent<engine::SpriteDisplay>(), nullptr);
}

// Fields missing from "rectUpright" are filled from the normal placement, which itself must stay
// as "rect" gave it.
TEST(TemplateLoader, AnUprightPlacementChangesOnlyTheMembersItNames) {
    const ComponentRegistry types = registry();
    const char* json = R"({
        "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "size": [630, 630], "pos": [-240, 0]},
        "rectUpright": {"size": [680, 680], "pos": [0, 115]},
        "children": [{"name": "Plain", "rect": {"size": [10, 10]}},
                     {"name": "OnlyUpright", "rectUpright": {"pivot": [0, 0]}}]})";
    auto loaded = TemplateLoader::load("Page_Game", json, types, oneSprite());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const engine::SceneObject& root = loaded.value()->root();
    const auto& layout = *root.getComponent<engine::RectLayout>();
    EXPECT_EQ(layout.sizeDelta(), (engine::Vec2{630, 630}));
    ASSERT_TRUE(layout.uprightPlacement());
    // Both anchors come from "rect", the pivot is the default that neither block names, and size
    // and position come from "rectUpright".
    const engine::RectPlacement expected{{0, 1}, {0, 1}, {0.5f, 0.5f}, {680, 680}, {0, 115}};
    EXPECT_EQ(*layout.uprightPlacement(), expected);
    EXPECT_FALSE(root.find("Plain")->getComponent<engine::RectLayout>()->uprightPlacement());
    // An upright block alone is enough to create the layout. Its pivot must reach the upright
    // placement and leave the normal one at the middle.
    const auto* onlyUpright = root.find("OnlyUpright")->getComponent<engine::RectLayout>();
    ASSERT_NE(onlyUpright, nullptr);
    EXPECT_EQ(onlyUpright->uprightPlacement()->pivot, (engine::Vec2{0, 0}));
    EXPECT_EQ(onlyUpright->pivot(), (engine::Vec2{0.5f, 0.5f}));
}

// A missing image is no load error: the object keeps its SpriteDisplay with a null sprite, and the
// log names the template, the component's path and the image.
TEST(TemplateLoader, AMissingImageIsLoggedAndLeavesTheDisplayEmpty) {
    const ComponentRegistry types = registry();
    // Must exist before the load, because the message is written during it.
    engine::LogCapture log;
    auto loaded = TemplateLoader::load(
        "64@obj", R"({"components": [{"type": "SpriteDisplay", "sprite": "65"}]})", types,
        oneSprite());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    auto* display = loaded.value()->root().getComponent<engine::SpriteDisplay>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->sprite(), nullptr);
    EXPECT_TRUE(log.contains("64@obj: components[0]: no image named \"65\""));
}

// A child level costs two JSON levels, an object and a list, so 2000 of them make 4001 with the
// innermost object. That is under the 8192 allowed for the text, so the refusal comes from the
// limit of 128 on nested children.
TEST(TemplateLoader, RefusesNestingDeeperThanAnyPage) {
    const ComponentRegistry types = registry();
    std::string json;
    for (int i = 0; i < 2000; ++i) {
        json += R"({"children": [)";
    }
    json += "{}";
    for (int i = 0; i < 2000; ++i) {
        json += "]}";
    }
    auto loaded = TemplateLoader::load("Deep", json, types, oneSprite());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("children nested more than 128 levels deep"), std::string::npos);
}

// Far too deep to be a page, as arrays or as objects: refused before a tree is built.
TEST(TemplateLoader, RefusesAHugelyNestedTextBeforeParsingIt) {
    const ComponentRegistry types = registry();
    // The arrays nest 200000 deep and the objects twice as deep, since a child adds an object and
    // a list.
    const size_t depth = 200000;
    std::string objects;
    for (size_t i = 0; i < depth; ++i) {
        objects += R"({"children": [)";
    }
    objects += "{}";
    for (size_t i = 0; i < depth; ++i) {
        objects += "]}";
    }
    // The first text is a list, not an object. Getting the depth message for it shows that depth
    // is checked before the kind of the root.
    const std::string texts[] = {std::string(depth, '[') + std::string(depth, ']'), objects};
    for (const std::string& text : texts) {
        auto loaded = TemplateLoader::load("Deep", text, types, oneSprite());
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.error().find("Deep: not a template: nested more than 8192 levels deep"),
                  std::string::npos)
            << loaded.error().substr(0, 200);
    }
}

/// A root with `children` unnamed children, the root named `rootName`.
std::string wideTemplate(size_t children, const std::string& rootName = "root") {
    std::string text = R"({"name": ")" + rootName + R"(", "children": [)";
    for (size_t i = 0; i < children; ++i) {
        // The comma goes before an entry, except the first, since JSON allows no trailing one: two
        // children give [{},{}] and none give [].
        text += i == 0 ? "{}" : ",{}";
    }
    return text + "]}";
}

// What a template may hold is capped where it is read, at the limit exactly.
TEST(TemplateLoader, HoldsAtMostItsObjectCountAndNameLength) {
    const ComponentRegistry types = registry();
    const size_t most = TemplateLoader::kMaxObjects;
    const std::string longest(TemplateLoader::kMaxNameBytes, 'n');
    struct Case {
        const char* label;
        std::string json;
        const char* error;  // nullptr: loads
    };
    // The root counts too: with children[0] to children[9998] it makes 10000 objects, and
    // children[9999] is the first too many. With 300000 children the error still names that index.
    // The messages spell out 10000 and 256, so a change to either constant must be made here as
    // well.
    const Case cases[] = {
        {"as many objects as allowed", wideTemplate(most - 1), nullptr},
        {"one object more", wideTemplate(most),
         "Big: children[9999]: more than 10000 objects in one template"},
        {"300000 unrelated children", wideTemplate(300000),
         "Big: children[9999]: more than 10000 objects in one template"},
        {"the longest name", wideTemplate(0, longest), nullptr},
        {"a byte longer", wideTemplate(0, longest + "n"),
         "Big: name: a name of 257 bytes; at most 256 are allowed"},
        {"a long child name", R"({"children": [{}, {"name": ")" + longest + longest + R"("}]})",
         "Big: children[1].name: a name of 512 bytes; at most 256 are allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto loaded = TemplateLoader::load("Big", c.json, types, oneSprite());
        if (c.error == nullptr) {
            EXPECT_TRUE(loaded.ok()) << loaded.error();
        } else {
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(loaded.error(), c.error);
        }
    }
}

struct BadTemplate {
    // Becomes part of the test's name, so it must be unique and free of spaces and punctuation.
    const char* label;
    const char* json;
    // The whole text, compared for equality, so path and wording both count.
    const char* message;
};

class TemplateLoaderErrors : public testing::TestWithParam<BadTemplate> {};

TEST_P(TemplateLoaderErrors, NameTheTemplateAndTheJsonPath) {
    const ComponentRegistry types = registry();
    auto loaded = TemplateLoader::load("Page_Game", GetParam().json, types, oneSprite());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), GetParam().message);
}

// Paths count list entries from zero and lead to the innermost place known. For a wrong JSON type
// the path ends at the component, because the exception's text does not name the field, while the
// factory's own error adds ".value". The lambda at the end turns a case's label into its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateLoaderErrors,
    testing::Values(
        BadTemplate{"NotJson", R"({"name": )", "Page_Game: not valid JSON"},
        BadTemplate{"NotAnObject", "[1, 2]", "Page_Game: an object is required"},
        BadTemplate{"UnknownType",
                    R"({"components": [{"type": "Probe"}, {"type": "Probe"}, {"type": "Foo"}]})",
                    "Page_Game: components[2].type: unknown component type \"Foo\""},
        BadTemplate{"NestedUnknownType", R"({"children": [{}, {"components": [{"type": "Bar"}]}]})",
                    "Page_Game: children[1].components[0].type: unknown component type \"Bar\""},
        BadTemplate{"NoType", R"({"components": [{"sprite": "bg"}]})",
                    "Page_Game: components[0].type: a component type name is required"},
        BadTemplate{"FieldOfWrongJsonType", R"({"components": [{"type": "Probe", "value": "x"}]})",
                    "Page_Game: components[0]: [json.exception.type_error.302] type must be "
                    "number, but is string"},
        BadTemplate{"FactoryRefusesField", R"({"components": [{"type": "Probe", "value": -1}]})",
                    "Page_Game: components[0].value: must not be negative"},
        BadTemplate{"SpriteWithoutName", R"({"components": [{"type": "SpriteDisplay"}]})",
                    "Page_Game: components[0].sprite: an image name is required"},
        BadTemplate{"ActiveNotBool", R"({"children": [{"active": 1}]})",
                    "Page_Game: children[0].active: true or false is required"},
        BadTemplate{"NameNotText", R"({"name": 4})", "Page_Game: name: a text is required"},
        BadTemplate{"BadRect", R"({"rect": {"pivot": [0.5]}})",
                    "Page_Game: rect.pivot: two numbers [x, y] are required"},
        BadTemplate{"BadUprightRect", R"({"rect": {}, "rectUpright": {"size": [1, "x"]}})",
                    "Page_Game: rectUpright.size: two numbers [x, y] are required"},
        BadTemplate{"BadScale", R"({"scale": "big"})",
                    "Page_Game: scale: a number or two or three numbers are required"},
        BadTemplate{"ChildrenNotList", R"({"children": {}})",
                    "Page_Game: children: a list is required"}),
    [](const testing::TestParamInfo<BadTemplate>& info) { return info.param.label; });

}  // namespace
