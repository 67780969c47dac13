/*
 * Checks the scene tree as a data structure: lookup of objects by path and of components by type,
 * cloning, moving and reordering, and visits whose callback changes the tree being walked. The
 * tests build small trees and compare objects mostly by address, so a copy or a same-named sibling
 * cannot pass for the right one. Changes that would reshape a tree under a running visit are
 * expected to be refused and logged, which one parameterized test checks case by case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/log/Log.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "support/engine/EngineTestApp.h"

namespace {

using scene_test::Recorder;
using Journal = std::vector<std::string>;

class SceneTreeTest : public ::testing::Test {
protected:
    // Before the App: its teardown still writes the last hooks into the journal.
    Journal journal;
    testing_support::EngineTestApp test;
};

// ---- child paths ----------------------------------------------------------------------------

TEST_F(SceneTreeTest, FindWalksChildPaths) {
    engine::SceneObject& root = test.scene().createObject("Root");
    engine::SceneObject& a = root.createChild("a");
    engine::SceneObject& b = a.createChild("b");
    engine::SceneObject& c = b.createChild("c");
    engine::SceneObject& second = root.createChild("a");  // same name: the first one wins
    // Sits under the second a, so "a/x" finds nothing: the search settles on the first a and does
    // not go back to try its namesake.
    second.createChild("x");
    c.setActive(false);  // paths ignore the active flag

    struct Case {
        const char* path;
        engine::SceneObject* expected;
    };
    // A path starts below the object it is asked of, so "b" fails although a/b exists. Case
    // matters in names, and an empty path gives null rather than the object itself.
    const Case cases[] = {
        {"a", &a},      {"a/b", &b},          {"a/b/c", &c}, {"a/x", nullptr},
        {"b", nullptr}, {"a/b/c/d", nullptr}, {"", nullptr}, {"A", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root.find(c.path), c.expected) << '"' << c.path << '"';
    }
    EXPECT_EQ(test.scene().find("Root/a/b"), &b);
    EXPECT_EQ(test.scene().find("Root"), &root);
    EXPECT_EQ(test.scene().find("Nope/a"), nullptr);
}

TEST_F(SceneTreeTest, FindActiveAnywhereSkipsInactiveMatches) {
    engine::SceneObject& hidden = test.scene().createObject("Holder");
    // This Target was created first and its own flag is on; only the inactive parent rules it out.
    // The path need not start at a root, as the Target under Other/Deep shows.
    hidden.createChild("Target").createChild("Leaf");
    hidden.setActive(false);
    engine::SceneObject& shown = test.scene().createObject("Other");
    engine::SceneObject& target = shown.createChild("Deep").createChild("Target");
    engine::SceneObject& leaf = target.createChild("Leaf");

    EXPECT_EQ(test.scene().findActiveAnywhere("Target"), &target);
    EXPECT_EQ(test.scene().findActiveAnywhere("Target/Leaf"), &leaf);
    EXPECT_EQ(test.scene().findActiveAnywhere("Missing"), nullptr);
    target.setActive(false);
    EXPECT_EQ(test.scene().findActiveAnywhere("Target"), nullptr);
}

// ---- component lookup -----------------------------------------------------------------------

class Marker : public engine::Component {
public:
    explicit Marker(int id) : id(id) {}
    int id;
};

// Keeps the order of the lookup, so the comparisons check order as well as content. The pointers
// must not be null.
std::vector<int> ids(const std::vector<Marker*>& markers) {
    std::vector<int> found;
    for (const Marker* marker : markers) {
        found.push_back(marker->id);
    }
    return found;
}

TEST_F(SceneTreeTest, ComponentLookupOnDescendantsWithAndWithoutInactiveOnes) {
    // root(1) -> a(2, 3) -> a1(4); root -> b [inactive] (5) -> b1(6); root -> c(7)
    engine::SceneObject& root = test.scene().createObject("Root");
    root.addComponent<Marker>(1);
    engine::SceneObject& a = root.createChild("a");
    a.addComponent<Marker>(2);
    a.addComponent<Marker>(3);
    a.createChild("a1").addComponent<Marker>(4);
    engine::SceneObject& b = root.createChild("b");
    b.addComponent<Marker>(5);
    engine::SceneObject& b1 = b.createChild("b1");
    b1.addComponent<Marker>(6);
    b.setActive(false);
    root.createChild("c").addComponent<Marker>(7);

    // Depth first, parents before children, with one object's components in the order they were
    // added. b is switched off, which also hides 6 on b1, whose own flag is still on; passing true
    // brings both back in their places.
    EXPECT_EQ(ids(root.getComponentsInChildren<Marker>()), (std::vector<int>{1, 2, 3, 4, 7}));
    EXPECT_EQ(ids(root.getComponentsInChildren<Marker>(true)),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ids(a.getComponents<Marker>()), (std::vector<int>{2, 3}));
    EXPECT_EQ(b.getComponentInChildren<Marker>(), nullptr);
    ASSERT_NE(b.getComponentInChildren<Marker>(true), nullptr);
    EXPECT_EQ(b.getComponentInChildren<Marker>(true)->id, 5);
    // The upward search starts with the object itself, so b1 gives its own 6 and not the 5 of its
    // parent.
    EXPECT_EQ(b1.getComponentInParent<Marker>()->id, 6);
    EXPECT_EQ(root.find("a/a1")->getComponentInParent<Marker>()->id, 4);
    EXPECT_EQ(root.find("c")->getComponent<Recorder>(), nullptr);

    // A component waiting for the end of the frame to go is still found; once gone, it is not.
    root.getComponent<Marker>()->destroy();
    EXPECT_EQ(root.getComponent<Marker>()->id, 1);
    test.frames(1);
    EXPECT_EQ(root.getComponent<Marker>(), nullptr);
}

// ---- cloning --------------------------------------------------------------------------------

/// A cloneable component with references into and out of its tree.
class Linker : public engine::Cloneable<Linker> {
public:
    explicit Linker(int value) : value(value) {}
    int value;
    engine::Weak<engine::SceneObject> target;
    engine::Weak<Linker> partner;

    // Works on the copied component, whose handles still point at the originals. remap gives the
    // matching copy for something inside the cloned tree and the same target for something outside
    // it.
    void remapReferences(const engine::CloneMap& map) override {
        target = map.remap(target);
        partner = map.remap(partner);
    }
};

// Derives from Component directly and not through Cloneable, so clone() leaves it out of the copy
// and logs a line, while the rest of the tree is still copied.
class NotCloneable : public engine::Component {};

TEST_F(SceneTreeTest, CloneCopiesTheTreeAndPointsInnerReferencesAtTheCopies) {
    engine::LogCapture capture;
    engine::SceneObject& outside = test.scene().createObject("Outside");
    engine::SceneObject& original = test.scene().createObject("Template");
    original.setLayer(5);
    original.transform().setLocalPosition({1, 2, 3});
    engine::SceneObject& child = original.createChild("Child");
    child.setActive(false);
    child.transform().setLocalScale({2, 2, 1});
    engine::SceneObject& grandchild = child.createChild("Grandchild");
    Linker& top = original.addComponent<Linker>(1);
    Linker& inner = grandchild.addComponent<Linker>(2);
    original.addComponent<NotCloneable>();
    top.target = &grandchild;
    top.partner = &inner;
    inner.target = &outside;
    // top and inner point at each other, so whichever is copied first refers to one that has no
    // copy yet. Both come out right only if references are mapped once both copies exist.
    inner.partner = &top;
    inner.setEnabled(false);

    std::unique_ptr<engine::SceneObject> copy = original.clone();

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), nullptr) << "a clone starts detached";
    EXPECT_EQ(copy->name(), "Template");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform().localPosition(), (engine::Vec3{1, 2, 3}));
    engine::SceneObject* copiedChild = copy->find("Child");
    engine::SceneObject* copiedGrandchild = copy->find("Child/Grandchild");
    ASSERT_NE(copiedChild, nullptr);
    ASSERT_NE(copiedGrandchild, nullptr);
    EXPECT_FALSE(copiedChild->activeSelf());
    EXPECT_EQ(copiedChild->transform().localScale(), (engine::Vec3{2, 2, 1}));

    Linker* copiedTop = copy->getComponent<Linker>();
    Linker* copiedInner = copiedGrandchild->getComponent<Linker>();
    ASSERT_NE(copiedTop, nullptr);
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedTop, &top);
    EXPECT_EQ(copiedTop->value, 1);
    EXPECT_EQ(copiedTop->target, copiedGrandchild);
    EXPECT_EQ(copiedTop->partner, copiedInner);
    EXPECT_EQ(copiedInner->target, &outside) << "references leaving the tree stay as they are";
    EXPECT_EQ(copiedInner->partner, copiedTop);
    EXPECT_FALSE(copiedInner->enabled());
    EXPECT_EQ(copy->getComponent<NotCloneable>(), nullptr);
    EXPECT_TRUE(capture.contains("cannot clone component"))
        << ::testing::PrintToString(capture.texts());

    // The original is untouched, and the copy lives its own life once it enters the scene.
    EXPECT_EQ(top.target, &grandchild);
    // addRoot takes ownership and leaves copy empty, so the returned reference is used from here
    // on. Destroying the placed tree then shows that top's handles do not point into the copy, as
    // they would be empty otherwise.
    engine::SceneObject& placed = test.scene().addRoot(std::move(copy));
    EXPECT_TRUE(placed.getComponent<Linker>()->isActiveAndEnabled());
    placed.destroyImmediate();
    EXPECT_TRUE(top.target);
    EXPECT_EQ(top.partner, &inner);
}

TEST_F(SceneTreeTest, ClonedComponentsWakeOnlyWhenTheCopyEntersAScene) {
    // Built without a scene, so adding a component does not wake it. The copy takes over the label
    // and the journal pointer, and since the original stays outside, the T entries below come from
    // the copy.
    auto original = std::make_unique<engine::SceneObject>("Template");
    original->addComponent<Recorder>("T", journal);
    EXPECT_TRUE(journal.empty()) << "a template outside the scene is inert";

    std::unique_ptr<engine::SceneObject> copy = original->clone();
    EXPECT_TRUE(journal.empty());
    test.scene().addRoot(std::move(copy));
    EXPECT_EQ(journal, (Journal{"T.awake", "T.onEnable"}));
    test.frames(1);
    EXPECT_EQ(journal, (Journal{"T.awake", "T.onEnable", "T.start", "T.update"}));
}

// ---- hierarchy changes ----------------------------------------------------------------------

TEST_F(SceneTreeTest, ReparentingFollowsTheNewParentsActivation) {
    engine::SceneObject& shown = test.scene().createObject("Shown");
    engine::SceneObject& hidden = test.scene().createObject("Hidden");
    hidden.setActive(false);
    engine::SceneObject& moving = shown.createChild("Moving");
    Recorder& recorder = moving.addComponent<Recorder>("M", journal);
    journal.clear();

    // Moving under an inactive parent disables at once. The journal is not cleared between the two
    // moves, so the second comparison also shows that awake is not repeated.
    moving.setParent(&hidden);
    EXPECT_EQ(journal, (Journal{"M.onDisable"}));
    EXPECT_EQ(hidden.find("Moving"), &moving);
    EXPECT_EQ(shown.childCount(), 0u);

    // A null parent makes the object a root of the scene.
    moving.setParent(nullptr);
    EXPECT_EQ(journal, (Journal{"M.onDisable", "M.onEnable"}));
    EXPECT_EQ(test.scene().find("Moving"), &moving);
    EXPECT_TRUE(recorder.isActiveAndEnabled());
}

TEST_F(SceneTreeTest, SiblingIndexReordersChildren) {
    engine::SceneObject& root = test.scene().createObject("Root");
    engine::SceneObject& a = root.createChild("a");
    engine::SceneObject& b = root.createChild("b");
    engine::SceneObject& c = root.createChild("c");

    // a, b, c becomes c, a, b. The later index 99 is past the end and lands on the last place,
    // giving c, b, a.
    c.setSiblingIndex(0);
    EXPECT_EQ(root.child(0), &c);
    EXPECT_EQ(root.child(1), &a);
    EXPECT_EQ(b.siblingIndex(), 2u);
    a.setSiblingIndex(99);
    EXPECT_EQ(root.child(2), &a);
}

}  // namespace

namespace {

TEST(SceneTreeVisit, AVisitorMayChangeObjectsAndAddChildren) {
    testing_support::EngineTestApp test;
    engine::SceneObject& root = test.scene().createObject("root");
    root.createChild("a");
    root.createChild("b");
    int visited = 0;
    root.visit([&](engine::SceneObject& node) {
        node.setLayer(5);
        if (node.name() == "a") {
            node.createChild("grown");
        }
        ++visited;
    });
    // root, a, grown and b: a child added to the node being visited is reached by the same visit,
    // so 4 and not 3.
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(root.find("b")->layer(), 5);
    EXPECT_NE(root.find("a/grown"), nullptr);
}

class VisitMark : public engine::Component {};

struct ShapeChange {
    const char* name;
    // A plain function pointer, so the cases cannot capture; they reach what they change through
    // root.
    void (*change)(engine::SceneObject& root);
    const char* logged;
};

class SceneTreeVisitRefuses : public testing::TestWithParam<ShapeChange> {};

// Each change happens once, from inside a visit of the tree it would reshape: it is refused,
// the tree keeps its shape, and one line names the change and the object's path.
TEST_P(SceneTreeVisitRefuses, ChangesToTheShapeUnderAVisit) {
    testing_support::EngineTestApp test;
    engine::SceneObject& root = test.scene().createObject("root");
    root.createChild("a").createChild("leaf").addComponent<VisitMark>();
    root.createChild("b");
    engine::LogCapture log;
    bool changed = false;
    root.visit([&](engine::SceneObject& node) {
        if (!changed && node.name() == "leaf") {
            // Set before the change, so the change is tried once even if the visit were to meet
            // leaf again; the log counts of 1 rely on that.
            changed = true;
            GetParam().change(root);
        }
    });
    // One set of checks serves the four changes: the path would break on a move or a destroy, the
    // first child's name on a reorder, and the VisitMark lookup on a removal.
    ASSERT_NE(root.find("a/leaf"), nullptr);
    EXPECT_EQ(root.child(0)->name(), "a");
    EXPECT_NE(root.find("a/leaf")->getComponent<VisitMark>(), nullptr);
    EXPECT_EQ(log.count(GetParam().logged), 1) << testing::PrintToString(log.texts());
    EXPECT_EQ(log.count("while a pass walks the scene tree"), 1);
}

// The last argument turns name into the suffix of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, SceneTreeVisitRefuses,
    testing::Values(
        ShapeChange{
            "Move",
            [](engine::SceneObject& root) { root.find("a/leaf")->setParent(root.child(1)); },
            "cannot move root/a/leaf"},
        ShapeChange{"Reorder", [](engine::SceneObject& root) { root.child(0)->setSiblingIndex(1); },
                    "cannot reorder root/a"},
        ShapeChange{"DestroyImmediate",
                    [](engine::SceneObject& root) { root.find("a/leaf")->destroyImmediate(); },
                    "cannot destroy root/a/leaf"},
        ShapeChange{"RemoveComponent",
                    [](engine::SceneObject& root) {
                        engine::SceneObject& leaf = *root.find("a/leaf");
                        leaf.removeComponent(*leaf.getComponent<VisitMark>());
                    },
                    "from root/a/leaf"}),
    [](const testing::TestParamInfo<ShapeChange>& info) { return std::string(info.param.name); });

}  // namespace
