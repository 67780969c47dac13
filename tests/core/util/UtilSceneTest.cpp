/*
 * Checks Util's scene helpers: searches by component, name or path, and operations that clear
 * children, reset a transform or set a layer. The tests share one small tree, built afresh for
 * each of them, with repeated names, an object carrying two equal components and an inactive
 * branch, so that the helpers' choices show. Expected objects are mostly looked up with the
 * scene's own find() and compared by pointer. The helpers are also given null nodes, which must
 * yield nothing and do no harm.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "support/TestApp.h"

namespace {

// Empty components that serve only as types to search for; Other lets a test ask for a type that
// the object found does not carry.
class Tag : public engine::Component {};
class Other : public engine::Component {};

// Keeps order and repeats, so a whole result can be compared at once. A weak reference whose
// object has been destroyed tests false and becomes "<gone>" instead of being dereferenced.
std::vector<std::string> names(const std::vector<engine::Weak<engine::SceneObject>>& objects) {
    std::vector<std::string> found;
    for (const auto& object : objects) {
        found.push_back(object ? object->name() : "<gone>");
    }
    return found;
}

/// Root
///   A [Tag]
///     A1 [Tag, Tag]
///     Dup [Tag]
///   B (inactive)
///     B1 [Tag]
///       Dup [Tag]
///   C [Other]
///     C1
///       Target
class UtilSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.hostGameServices();
        root = &test.scene().createObject("Root");
        engine::SceneObject& a = root->createChild("A");
        a.addComponent<Tag>();
        engine::SceneObject& a1 = a.createChild("A1");
        a1.addComponent<Tag>();
        a1.addComponent<Tag>();
        a.createChild("Dup").addComponent<Tag>();
        engine::SceneObject& b = root->createChild("B");
        engine::SceneObject& b1 = b.createChild("B1");
        b1.addComponent<Tag>();
        b1.createChild("Dup").addComponent<Tag>();
        // Switched off after its subtree is built; B1 and the Dup below it become inactive through
        // their parent, which separates searches that include inactive objects from those that do
        // not.
        b.setActive(false);
        engine::SceneObject& c = root->createChild("C");
        c.addComponent<Other>();
        c.createChild("C1").createChild("Target");
    }

    testing_support::TestApp test;
    engine::SceneObject* root = nullptr;
};

// Six Tag components on five objects give four entries: A1 carries two of them, and two objects
// are called Dup.
TEST_F(UtilSceneTest, GetAllComMapsNamesToObjectsInactiveOnesIncluded) {
    const auto found = Util::GetAllCom<Tag>(root);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.at("A"), root->find("A"));
    EXPECT_EQ(found.at("A1"), root->find("A/A1"));
    EXPECT_EQ(found.at("B1"), root->find("B/B1"));
    EXPECT_EQ(found.at("Dup"), root->find("A/Dup")) << "of two with one name, the first met stays";
    EXPECT_TRUE(Util::GetAllCom<Tag>(nullptr).empty());
    EXPECT_TRUE(Util::GetAllCom<Tag>(root->find("C")).empty());
}

// Unlike the map, the list keeps both repeats: A1 appears once for each of its two Tags, and both
// objects named Dup are there.
TEST_F(UtilSceneTest, GetAllComListHasOneEntryPerComponent) {
    EXPECT_EQ(names(Util::GetAllComList<Tag>(root)),
              (std::vector<std::string>{"A", "A1", "A1", "Dup", "B1", "Dup"}));
    EXPECT_EQ(names(Util::GetAllComList<Other>(root)), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(Util::GetAllComList<Tag>(nullptr).empty());
}

TEST_F(UtilSceneTest, GetGameOjectFindsActiveObjectsAnywhere) {
    EXPECT_EQ(Util::GetGameOject("Target"), root->find("C/C1/Target"));
    EXPECT_EQ(Util::GetGameOject("C1/Target"), root->find("C/C1/Target"));
    // The other Dup is under the inactive B, so this one is the only candidate.
    EXPECT_EQ(Util::GetGameOject("Dup"), root->find("A/Dup"));
    EXPECT_EQ(Util::GetGameOject("B1"), nullptr) << "inactive";
    EXPECT_EQ(Util::GetGameOject("Nowhere"), nullptr);
    EXPECT_EQ(Util::GetGameOject<Other>("C"), root->find("C")->getComponent<Other>());
    EXPECT_EQ(Util::GetGameOject<Other>("A"), nullptr) << "found, but not of the asked type";
}

TEST_F(UtilSceneTest, GetChildAndPeerInEveryForm) {
    engine::SceneObject* a = root->find("A");
    engine::SceneObject* c = root->find("C");
    Tag* onA = a->getComponent<Tag>();
    Other* onC = c->getComponent<Other>();
    // Typed null pointers select the object form or the component form of each helper; a bare
    // nullptr would not say which one is meant.
    engine::SceneObject* none = nullptr;
    const engine::Component* noComponent = nullptr;

    EXPECT_EQ(Util::Get<Tag>(root, "A/A1"), root->find("A/A1")->getComponent<Tag>());
    EXPECT_EQ(Util::Get<Tag>(onA, "A1"), root->find("A/A1")->getComponent<Tag>());
    EXPECT_EQ(Util::Get<Other>(root, "C"), onC);

    struct Case {
        const char* what;
        Tag* found;
    };
    const Case absent[] = {
        {"object form, missing child", Util::Get<Tag>(root, "Nope")},
        {"component form, missing child", Util::Get<Tag>(onA, "Nope")},
        {"object form, no object", Util::Get<Tag>(none, "A")},
        {"component form, no component", Util::Get<Tag>(noComponent, "A")},
        {"child without the component", Util::Get<Tag>(root, "C/C1")},
    };
    for (const Case& c : absent) {
        EXPECT_EQ(c.found, nullptr) << c.what;
    }

    EXPECT_EQ(Util::Child(root, "C/C1/Target"), root->find("C/C1/Target"));
    EXPECT_EQ(Util::Child(onC, "C1"), root->find("C/C1"));
    EXPECT_EQ(Util::Child(root, "Target"), nullptr) << "a path, not a search";
    EXPECT_EQ(Util::Child(none, "A"), nullptr);

    // Peer starts from the parent of the given node: from A it goes up to Root and then follows
    // "B/B1" down.
    EXPECT_EQ(Util::Peer(a, "B/B1"), root->find("B/B1"));
    EXPECT_EQ(Util::Peer(onC, "A"), a);
    EXPECT_EQ(Util::Peer(a, "A1"), nullptr) << "a peer is below the parent, not below the node";
    EXPECT_EQ(Util::Peer(root, "A"), nullptr) << "a root has no parent";
    EXPECT_EQ(Util::Peer(none, "A"), nullptr);
}

// Goes level by level: A, B, C, then A1, Dup, B1, C1, then Dup, Target. The starting object is
// left out and inactive ones are included.
TEST_F(UtilSceneTest, AllChildrenBreadthFirst) {
    EXPECT_EQ(names(Util::FindGameObjectAllChild(root)),
              (std::vector<std::string>{"A", "B", "C", "A1", "Dup", "B1", "C1", "Dup", "Target"}));
    EXPECT_TRUE(Util::FindGameObjectAllChild(root->find("C/C1/Target")).empty());
    EXPECT_TRUE(Util::FindGameObjectAllChild(nullptr).empty());
}

// The path is written only on a match, so a caller must give it a known value first to notice a
// miss. It is relative to the starting object, whose own name is not part of it.
TEST_F(UtilSceneTest, FindChildPathReportsTheLastMatch) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"A", "A"},
        {"A1", "A/A1"},
        {"Target", "C/C1/Target"},
        {"Dup", "B/B1/Dup"},  // two matches in different branches: the later one wins
        {"C1/Target", "C/C1/Target"},
        {"Missing", "unchanged"},
    };
    for (const Case& c : cases) {
        std::string path = "unchanged";
        Util::FindChildPath(root, c.name, path);
        EXPECT_EQ(path, c.expected) << c.name;
    }
    // A match replaces the old text instead of adding to it, and the last argument goes in front:
    // "Root/C/" and "C1/Target" give "Root/C/C1/Target". The null call after it leaves that result
    // alone.
    std::string path = "prefix kept";
    Util::FindChildPath(root->find("C"), "Target", path, "Root/C/");
    EXPECT_EQ(path, "Root/C/C1/Target");
    Util::FindChildPath(nullptr, "A", path);
    EXPECT_EQ(path, "Root/C/C1/Target");
}

TEST_F(UtilSceneTest, ClearChildDestroysEveryChildAtTheEndOfTheFrame) {
    engine::SceneObject* a = root->find("A");
    // Held weakly because the object is destroyed during the test; a raw pointer could not be
    // checked afterwards.
    const engine::Weak<engine::SceneObject> a1(root->find("A/A1"));
    Util::ClearChild(a);
    EXPECT_EQ(a->childCount(), 2u) << "still there until the frame ends";
    EXPECT_TRUE(a1->destroyPending());
    test.frames(1);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_FALSE(a1);
    Util::ClearChild(nullptr);
    Util::ClearChild(a);  // nothing left to clear
    test.frames(1);
    EXPECT_TRUE(root->find("A") != nullptr);
}

// All three parts start away from their neutral values, so the test can tell what Reset changes
// from what it leaves.
TEST_F(UtilSceneTest, ResetPutsScaleAndPositionBack) {
    engine::SceneObject* a = root->find("A");
    a->transform().setLocalPosition({4, 5, 6});
    a->transform().setLocalScale({2, 3, 4});
    a->transform().setLocalRotation({0, 0, 30});
    Util::Reset(a);
    EXPECT_EQ(a->transform().localPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(a->transform().localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(a->transform().localRotation(), (engine::Vec3{0, 0, 30})) << "rotation is kept";
    Util::Reset(nullptr);
}

TEST_F(UtilSceneTest, SetGameObjectLayerCoversTheSubtreeAndRefusesUnknownNames) {
    engine::LogCapture capture;
    // B is inactive, so this also shows that the layer reaches inactive objects. "UI" is layer 5
    // and "Default" is layer 0.
    engine::SceneObject* b = root->find("B");
    Util::SetGameObjectLayer(b, "UI");
    for (const auto& object :
         std::vector<engine::SceneObject*>{b, b->find("B1"), b->find("B1/Dup")}) {
        EXPECT_EQ(object->layer(), 5) << object->name();
    }
    EXPECT_EQ(root->layer(), 0);
    EXPECT_EQ(root->find("A")->layer(), 0);

    Util::SetGameObjectLayer(b, "Default");
    EXPECT_EQ(b->find("B1/Dup")->layer(), 0);

    // Back on layer 5 first: from layer 0, a wrong fall back to "Default" for the unknown name
    // would look the same as no change.
    Util::SetGameObjectLayer(b, "UI");
    Util::SetGameObjectLayer(b, "Water");
    EXPECT_EQ(b->layer(), 5) << "an unknown layer changes nothing";
    EXPECT_EQ(b->find("B1")->layer(), 5);
    EXPECT_TRUE(capture.contains("unknown layer \"Water\""))
        << ::testing::PrintToString(capture.texts());
}

}  // namespace
