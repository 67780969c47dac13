/*
 * Checks what survives a scene change: roots marked with keepAcrossScenes move into the new scene
 * with their children, components and running tasks, while the rest of the old scene is torn down.
 * A scene is loaded either between frames, where the change is done when loadScene returns, or
 * from a component's update, where it waits for the end of the frame. The journal shows the order
 * of teardown, wake-up and updates.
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

class Ticker : public engine::Component {
public:
    int ticks = 0;
    void begin() { startTask(run(this)); }

private:
    // Has no exit of its own, so a count that goes on rising after the load shows that the task
    // moved over with its component.
    static engine::FrameTask run(Ticker* self) {
        for (;;) {
            co_await engine::nextFrame();
            ++self->ticks;
        }
    }
};

class SceneChangeTest : public ::testing::Test {
protected:
    // Before the App: its teardown still writes the last hooks into the journal.
    Journal journal;
    testing_support::EngineTestApp test;
};

TEST_F(SceneChangeTest, KeptObjectsMoveOverAndKeepRunning) {
    engine::SceneObject& kept = test.scene().createObject("Kept");
    kept.keepAcrossScenes();
    Recorder& keptRecorder = kept.addComponent<Recorder>("K", journal);
    engine::SceneObject& keptChild = kept.createChild("Child");
    // Switched off before the recorder is added, so KC has not woken in the old scene and its
    // first hooks come later, in the new one.
    keptChild.setActive(false);
    keptChild.addComponent<Recorder>("KC", journal);
    Ticker& ticker = kept.addComponent<Ticker>();
    ticker.begin();
    engine::SceneObject& dropped = test.scene().createObject("Dropped");
    dropped.addComponent<Recorder>("D", journal);
    const engine::Weak<engine::SceneObject> droppedHandle(dropped);
    test.frames(1);
    journal.clear();

    std::vector<std::string> loadedScenes;
    engine::Connection connection = test.app().runtime().sceneLoaded().connect(
        [&](engine::Scene& scene) { loadedScenes.push_back(scene.name()); });
    // Teardown comes first: D has written onDisable and onDestroy before F, added by this
    // callback, wakes. K writes nothing, since a kept component is neither disabled nor woken
    // again.
    test.app().loadScene("Second", [&](engine::Scene& scene) {
        scene.createObject("Fresh").addComponent<Recorder>("F", journal);
    });

    EXPECT_EQ(loadedScenes, (std::vector<std::string>{"Second"}));
    EXPECT_EQ(test.scene().name(), "Second");
    EXPECT_FALSE(droppedHandle);
    EXPECT_EQ(journal, (Journal{"D.onDisable", "D.onDestroy", "F.awake", "F.onEnable"}));
    ASSERT_EQ(test.scene().find("Kept"), &kept);
    EXPECT_EQ(kept.scene(), &test.scene());
    EXPECT_EQ(keptChild.scene(), &test.scene());

    journal.clear();
    const int ticksBefore = ticker.ticks;
    test.frames(1);
    EXPECT_EQ(journal, (Journal{"K.update", "F.start", "F.update"}))
        << "kept components keep their place, ahead of the new scene's";
    EXPECT_EQ(ticker.ticks, ticksBefore + 1);
    EXPECT_TRUE(keptRecorder.isActiveAndEnabled());

    // Objects below a kept root wake in the new scene when activated.
    journal.clear();
    // KC was created before F but wakes after it, and its start and update follow F's.
    keptChild.setActive(true);
    test.frames(1);
    EXPECT_EQ(journal, (Journal{"KC.awake", "KC.onEnable", "K.update", "F.update", "KC.start",
                                "KC.update"}));
}

// A destroy requested just before the scene changes still happens in the new scene.
TEST_F(SceneChangeTest, PendingDestroyInsideAKeptTreeStillHappens) {
    engine::SceneObject& kept = test.scene().createObject("Kept");
    kept.keepAcrossScenes();
    engine::SceneObject& child = kept.createChild("Child");
    const engine::Weak<engine::SceneObject> childHandle(child);
    Recorder& recorder = kept.addComponent<Recorder>("K", journal);
    const engine::Weak<Recorder> recorderHandle(recorder);

    child.destroy();
    recorder.destroy();
    test.app().loadScene("Second");
    test.frames(1);

    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(recorderHandle);
    EXPECT_EQ(kept.childCount(), 0u);
}

TEST_F(SceneChangeTest, KeptRootMarkedForDestroyIsNotKept) {
    engine::SceneObject& kept = test.scene().createObject("Kept");
    kept.keepAcrossScenes();
    kept.addComponent<Recorder>("K", journal);
    const engine::Weak<engine::SceneObject> handle(kept);
    kept.destroy();

    // No frame is run: the mark outweighs keepAcrossScenes, so the root goes down with the old
    // scene before loadScene returns.
    test.app().loadScene("Second");

    EXPECT_FALSE(handle);
    EXPECT_EQ(test.scene().rootCount(), 0u);
}

// A component may change the scene from its update; the change happens once the frame's
// pass over the old scene is over, never under its feet.
TEST_F(SceneChangeTest, SceneChangeRequestedDuringAFrameHappensAtItsEnd) {
    engine::SceneObject& object = test.scene().createObject("Changer");
    Recorder& changer = object.addComponent<Recorder>("C", journal);
    object.createChild("Later").addComponent<Recorder>("L", journal);
    changer.whenUpdate = [this](Recorder& self) {
        // The first frame is spent on start and cleared from the journal, so the request falls in
        // the second. L.update still follows C.update in that frame, and only then is the old
        // scene taken down, C before the child's L.
        if (self.updates == 2) {
            test.app().loadScene("Second");
        }
    };
    test.frames(1);
    journal.clear();

    test.frames(1);

    EXPECT_EQ(test.scene().name(), "Second");
    EXPECT_EQ(journal, (Journal{"C.update", "L.update", "C.onDisable", "C.onDestroy", "L.onDisable",
                                "L.onDestroy"}));
}

}  // namespace
