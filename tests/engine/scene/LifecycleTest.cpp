/*
 * Checks when component hooks, deferred destruction and frame tasks run as scene objects are
 * created, switched on and off and destroyed. Recorders write their hooks into one journal owned
 * by the fixture; a test makes a change, runs frames through the app and compares what take()
 * hands over, so a missing, extra or misplaced hook fails the comparison. Weak handles show when
 * an object is really gone. The task tests use Waiter, whose counter rises each time its task is
 * resumed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "support/engine/EngineTestApp.h"

namespace {

using scene_test::Recorder;
using Journal = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
protected:
    // Before the App: its teardown still writes the last hooks into the journal.
    Journal journal;
    testing_support::EngineTestApp test;

    // On an active object awake and onEnable run inside addComponent, so both are in the journal
    // before this returns. The component keeps a pointer to the journal.
    Recorder& record(engine::SceneObject& object, const std::string& label) {
        return object.addComponent<Recorder>(label, journal);
    }
    /// The journal so far, emptied for the next step of a test.
    Journal take() { return std::exchange(journal, {}); }
};

TEST_F(LifecycleTest, HooksRunInOrderFromAddingToDestruction) {
    engine::SceneObject& object = test.scene().createObject("Object");
    record(object, "A");
    EXPECT_EQ(take(), (Journal{"A.awake", "A.onEnable"}));

    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.start", "A.update"}));
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.update"}));

    object.setActive(false);
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.onDisable"}));
    object.setActive(true);
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.onEnable", "A.update"})) << "start runs only once";

    // destroy() only marks the object. It still gets its update in the coming frame, and onDisable
    // and onDestroy follow at the end of it.
    object.destroy();
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.update", "A.onDisable", "A.onDestroy"}));
}

TEST_F(LifecycleTest, ComponentsUpdateInCreationOrderAcrossObjects) {
    engine::SceneObject& first = test.scene().createObject("First");
    engine::SceneObject& second = test.scene().createObject("Second");
    record(first, "A");
    record(second, "B");
    record(first, "C");
    take();

    // start runs right before a component's own first update, not in a separate pass: frame one
    // gives A.start, A.update, B.start and so on, frame two the updates alone. C belongs to the
    // first object but was added last, so it follows B.
    test.frames(2);

    EXPECT_EQ(take(), (Journal{"A.start", "A.update", "B.start", "B.update", "C.start", "C.update",
                               "A.update", "B.update", "C.update"}));
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectIsActiveInTheScene) {
    engine::SceneObject& parent = test.scene().createObject("Parent");
    parent.setActive(false);
    engine::SceneObject& child = parent.createChild("Child");
    record(child, "A");
    test.frames(1);
    EXPECT_TRUE(take().empty()) << "nothing runs below an inactive parent";

    parent.setActive(true);
    EXPECT_EQ(take(), (Journal{"A.awake", "A.onEnable"}));
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.start", "A.update"}));
}

TEST_F(LifecycleTest, ComponentNeverAwokenGetsNoDestroyHook) {
    engine::SceneObject& object = test.scene().createObject("Object");
    object.setActive(false);
    record(object, "A");
    // A component that never woke is removed without onDestroy, the counterpart of awake.
    object.destroy();
    test.frames(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabled) {
    engine::SceneObject& object = test.scene().createObject("Object");
    object.setActive(false);
    Recorder& recorder = record(object, "A");
    // Disabled before the object has ever been active, so activation brings awake alone. onEnable,
    // and with it start, wait for setEnabled(true).
    recorder.setEnabled(false);
    object.setActive(true);
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.awake"}));

    recorder.setEnabled(true);
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.onEnable", "A.start", "A.update"}));
}

// A component that adds another while it wakes: the new one wakes at once, and the first is
// enabled only once its own awake has finished.
TEST_F(LifecycleTest, ComponentAddedDuringAwakeWakesAtOnceWithoutEnablingItsCreatorEarly) {
    engine::SceneObject& object = test.scene().createObject("Object");
    // Inactive while the action is set, since awake would otherwise run inside record() before
    // whenAwake had a value.
    object.setActive(false);
    Recorder& first = record(object, "A");
    first.whenAwake = [this](Recorder& self) {
        // B joins an object that is already active, so its awake and onEnable finish inside this
        // call, while A is still in its own awake. The entry pushed next shows that A.onEnable
        // comes later.
        record(self.sceneObject(), "B");
        journal.push_back("A.awake returns");
    };
    object.setActive(true);

    EXPECT_EQ(take(),
              (Journal{"A.awake", "B.awake", "B.onEnable", "A.awake returns", "A.onEnable"}));
}

// A component that removes itself while it wakes must not keep the rest of the object (its
// other components, its children) from coming alive.
TEST_F(LifecycleTest, ComponentRemovingItselfDuringAwakeLeavesTheRestAlive) {
    engine::SceneObject& object = test.scene().createObject("Object");
    object.setActive(false);
    record(object, "A").whenAwake = [](Recorder& self) {
        self.sceneObject().removeComponent(self);
    };
    record(object, "B");
    record(object.createChild("Child"), "C");
    object.setActive(true);

    // A was never enabled, so it goes straight from awake to onDestroy with no onDisable between
    // them. removeComponent acts at once, without waiting for a frame.
    EXPECT_EQ(take(), (Journal{"A.awake", "A.onDestroy", "B.awake", "B.onEnable", "C.awake",
                               "C.onEnable"}));
    EXPECT_EQ(object.componentCount(), 1u);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtree) {
    engine::SceneObject& parent = test.scene().createObject("Parent");
    engine::SceneObject& child = parent.createChild("Child");
    record(parent, "P");
    Recorder& inner = record(child, "C");
    test.frames(1);
    take();

    parent.setActive(false);
    EXPECT_EQ(take(), (Journal{"P.onDisable", "C.onDisable"}));
    EXPECT_FALSE(inner.isActiveAndEnabled());
    // activeSelf is the object's own flag and does not change; activeInHierarchy also depends on
    // the ancestors.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    test.frames(2);
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    engine::SceneObject& object = test.scene().createObject("Object");
    record(object, "A").whenUpdate = [this](Recorder& self) {
        // updates is raised before the action runs, so it is 1 during the first update. Without
        // the check A would add another B in each frame.
        if (self.updates == 1) {
            record(self.sceneObject(), "B");
        }
    };
    take();
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.start", "A.update", "B.awake", "B.onEnable"}));
    test.frames(1);
    EXPECT_EQ(take(), (Journal{"A.update", "B.start", "B.update"}));
}

// ---- destruction and handles --------------------------------------------------------------

TEST_F(LifecycleTest, DeferredDestroyLeavesHandlesValidUntilTheFrameEnds) {
    engine::SceneObject& object = test.scene().createObject("Object");
    engine::SceneObject& child = object.createChild("Child");
    Recorder& recorder = record(child, "A");
    const engine::Weak<engine::SceneObject> objectHandle(object);
    const engine::Weak<engine::SceneObject> childHandle(child);
    const engine::Weak<Recorder> componentHandle(recorder);

    bool validDuringFrame = false;
    recorder.whenUpdate = [&](Recorder&) {
        // Called from the update of a component inside the doomed tree. If destruction ran here,
        // it would delete the recorder whose update is still executing, so the handles to object,
        // child and component must all still hold.
        object.destroy();
        validDuringFrame = objectHandle && childHandle && componentHandle;
    };
    test.frames(1);

    EXPECT_TRUE(validDuringFrame);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(componentHandle);
    EXPECT_EQ(test.scene().rootCount(), 0u);
}

TEST_F(LifecycleTest, DestroyImmediateEmptiesHandlesAtOnce) {
    engine::SceneObject& object = test.scene().createObject("Object");
    engine::SceneObject& child = object.createChild("Child");
    record(child, "A");
    const engine::Weak<engine::SceneObject> objectHandle(object);
    const engine::Weak<engine::SceneObject> childHandle(child);
    take();

    // Acts before returning, hooks included, so no frame is run here. Afterwards the child
    // reference dangles and only its handle may be asked.
    child.destroyImmediate();

    EXPECT_EQ(take(), (Journal{"A.onDisable", "A.onDestroy"}));
    EXPECT_FALSE(childHandle);
    ASSERT_TRUE(objectHandle);
    EXPECT_EQ(object.childCount(), 0u);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectRunning) {
    engine::SceneObject& object = test.scene().createObject("Object");
    Recorder& doomed = record(object, "A");
    record(object, "B");
    const engine::Weak<Recorder> handle(doomed);
    test.frames(1);
    take();

    // A component marked between frames still gets one more update. Its closing hooks come after
    // B.update because removal waits for the end of the frame, and B is then the Recorder that
    // getComponent finds.
    doomed.destroy();
    EXPECT_TRUE(handle);
    test.frames(1);

    EXPECT_EQ(take(), (Journal{"A.update", "B.update", "A.onDisable", "A.onDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(object.componentCount(), 1u);
    EXPECT_EQ(object.getComponent<Recorder>()->label(), "B");
}

// ---- frame tasks and the object's state -----------------------------------------------------

class Waiter : public engine::Component {
public:
    int steps = 0;
    engine::TaskHandle begin() { return startTask(run(this)); }

private:
    // Loops without an exit, so the task has to be ended from outside. The coroutine keeps the
    // plain pointer self, which must still be valid when the wait is over. Counting after the wait
    // means that begin() alone adds nothing.
    static engine::FrameTask run(Waiter* self) {
        for (;;) {
            co_await engine::nextFrame();
            ++self->steps;
        }
    }
};

TEST_F(LifecycleTest, TasksEndWhenTheirObjectIsDeactivatedOrDestroyed) {
    struct Case {
        const char* what;
        void (*act)(engine::SceneObject& object, Waiter& waiter);
    };
    const Case cases[] = {
        {"object deactivated", [](engine::SceneObject& o, Waiter&) { o.setActive(false); }},
        {"parent deactivated",
         [](engine::SceneObject& o, Waiter&) { o.parent()->setActive(false); }},
        {"object destroyed", [](engine::SceneObject& o, Waiter&) { o.destroy(); }},
        {"object destroyed now", [](engine::SceneObject& o, Waiter&) { o.destroyImmediate(); }},
        {"component destroyed", [](engine::SceneObject&, Waiter& w) { w.destroy(); }},
        {"component disabled, then object deactivated",
         [](engine::SceneObject& o, Waiter& w) {
             // Disabling alone would only pause the task, as the next test shows. The deactivation
             // that follows must end it although the component is already off.
             w.setEnabled(false);
             o.setActive(false);
         }},
        {"tasks stopped", [](engine::SceneObject&, Waiter& w) { w.stopAllTasks(); }},
    };
    for (const Case& c : cases) {
        engine::SceneObject& parent = test.scene().createObject("Parent");
        engine::SceneObject& object = parent.createChild("Object");
        Waiter& waiter = object.addComponent<Waiter>();
        engine::TaskHandle task = waiter.begin();
        test.frames(2);
        ASSERT_EQ(waiter.steps, 2) << c.what;

        c.act(object, waiter);
        // The deferred destroys need this frame to take effect.
        test.frames(1);
        EXPECT_TRUE(task.done()) << c.what;
        EXPECT_EQ(test.app().runtime().tasks().runningCount(), 0u) << c.what;

        // Back on: the ended task does not come back.
        if (parent.find("Object") != nullptr && object.getComponent<Waiter>() != nullptr) {
            // Reached only when object and waiter still exist. The condition asks parent first,
            // which outlives the act in every case, because after a destroy the object reference
            // dangles and must not be touched. find ignores the active flag, so deactivated
            // objects get here. Three flags are raised since the cases lower different ones.
            parent.setActive(true);
            object.setActive(true);
            waiter.setEnabled(true);
            const int before = waiter.steps;
            test.frames(2);
            EXPECT_EQ(waiter.steps, before) << c.what;
        }
        parent.destroyImmediate();
    }
}

// Disabling only the component pauses its tasks; they go on once it is enabled again.
TEST_F(LifecycleTest, TasksOfADisabledComponentPauseUntilItIsEnabled) {
    engine::SceneObject& object = test.scene().createObject("Object");
    Waiter& waiter = object.addComponent<Waiter>();
    engine::TaskHandle task = waiter.begin();
    test.frames(1);

    waiter.setEnabled(false);
    // One step before the pause, none in the three disabled frames and two after it: 1 + 0 + 2 =
    // 3. The handle tells a paused task from an ended one.
    test.frames(3);
    EXPECT_EQ(waiter.steps, 1);
    EXPECT_FALSE(task.done());

    waiter.setEnabled(true);
    test.frames(2);
    EXPECT_EQ(waiter.steps, 3);
}

TEST_F(LifecycleTest, TaskOnAnInactiveComponentIsRefusedWithAnError) {
    engine::LogCapture capture;
    engine::SceneObject& object = test.scene().createObject("Object");
    object.setActive(false);
    Waiter& waiter = object.addComponent<Waiter>();

    // A refused task still gives back a handle, one that is already done. Activating the object
    // later does not start it, so steps stays 0.
    engine::TaskHandle task = waiter.begin();

    EXPECT_TRUE(task.done());
    EXPECT_TRUE(capture.contains("cannot start a task"))
        << ::testing::PrintToString(capture.texts());
    object.setActive(true);
    test.frames(2);
    EXPECT_EQ(waiter.steps, 0);
}

}  // namespace
