/*
 * Runs delayed calls on a headless app whose managers are brought up first, moving time forward by
 * frames or seconds. DelayCall needs a Util component as its host, and Util::Instance() puts that
 * on the resource loader's object, so calls live and die with that object. A call waits for a
 * fixed step and then for its delay in game time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

namespace {

class UtilDelayCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host can only be made once the loader exists, so the managers come up before each
        // test.
        loader = testing_support::GameManagers::bringUp(test.scene(), {.bundles = false}).loader;
    }

    testing_support::TestApp test;
    ResourceLoadManager* loader = nullptr;
};

TEST_F(UtilDelayCallTest, HostLivesOnTheResourceLoadersObjectAndIsReused) {
    Util* host = Util::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(&host->sceneObject(), &loader->sceneObject());
    EXPECT_EQ(Util::_Instance(), host);
    EXPECT_EQ(Util::Instance(), host);
    // Counting the components would reveal a second host even if Instance() kept returning the
    // first.
    EXPECT_EQ(loader->sceneObject().getComponents<Util>().size(), 1u);

    host->destroy();
    // A frame passes after destroy() before the host is asked for again, and the count below then
    // finds just the replacement.
    test.frames(1);
    Util* replacement = Util::Instance();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(loader->sceneObject().getComponents<Util>().size(), 1u);
    EXPECT_EQ(Util::_Instance(), replacement);
}

TEST_F(UtilDelayCallTest, ZeroDelayCallsBackAfterTheNextFixedStepNeverDuringTheCall) {
    int calls = 0;
    Util::DelayCall(0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);

    // Frames of 1/60 s: the first fixed step runs on the second frame, the call on the next.
    const uint64_t steps = test.app().runtime().clock().fixedStepCount;
    test.frames(1);
    EXPECT_EQ(calls, 0);
    test.frames(1);
    EXPECT_EQ(test.app().runtime().clock().fixedStepCount, steps + 1);
    EXPECT_EQ(calls, 0);
    test.frames(1);
    EXPECT_EQ(calls, 1);
    test.frames(10);
    EXPECT_EQ(calls, 1) << "a delayed call runs once";
}

TEST_F(UtilDelayCallTest, DelayCountsGameTimeAfterTheFixedStep) {
    struct Case {
        double timeScale;
        float delay;
        double quietFor;  // real seconds that pass without the call
        double calledBy;  // real seconds after which it has run
    };
    // The real wait is about delay / timeScale: 0.5 / 0.5 gives 1.0 s, and 1.0 / 2.0 gives 0.5 s,
    // which lies between 0.45 and 0.6.
    const Case cases[] = {
        {1.0, 0.5f, 0.5, 0.6},
        {1.0, 2.0f, 2.0, 2.1},
        {0.5, 0.5f, 1.0, 1.15},  // half speed doubles the wait
        {2.0, 1.0f, 0.45, 0.6},
    };
    for (const Case& c : cases) {
        test.app().runtime().setTimeScale(c.timeScale);
        int calls = 0;
        Util::DelayCall(c.delay, [&] { ++calls; });
        test.app().runFor(c.quietFor);
        EXPECT_EQ(calls, 0) << "delay " << c.delay << " at scale " << c.timeScale;
        test.app().runFor(c.calledBy - c.quietFor);
        EXPECT_EQ(calls, 1) << "delay " << c.delay << " at scale " << c.timeScale;
    }
}

TEST_F(UtilDelayCallTest, CallsWithTheSameDelayRunInTheOrderTheyWereMade) {
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop is over by the time the callback runs.
        Util::DelayCall(0.1f, [&order, i] { order.push_back(i); });
    }
    Util::DelayCall(0.1f, nullptr);  // no callback: nothing to call, nothing breaks
    test.app().runFor(0.3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(UtilDelayCallTest, PendingCallsAreDroppedWithTheirHost) {
    int calls = 0;
    Util::DelayCall(0.2f, [&] { ++calls; });
    // One frame is far less than 0.2 s, so the call is still pending when the loader's object
    // goes.
    test.frames(1);
    loader->sceneObject().destroy();
    test.app().runFor(1.0);
    EXPECT_EQ(calls, 0);
}

TEST_F(UtilDelayCallTest, WithoutAResourceLoaderTheCallIsDroppedWithAnError) {
    // Util finds the loader through this UIManager entry, so emptying it leaves DelayCall without
    // a host.
    UIManager::resourceLoadManager().reset();
    engine::LogCapture capture;
    int calls = 0;

    EXPECT_EQ(Util::Instance(), nullptr);
    Util::DelayCall(0, [&] { ++calls; });
    // Half a second is ample for a zero delay, so a call that had been queued after all would show
    // up.
    test.app().runFor(0.5);

    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.contains("the resource loader is not running"))
        << ::testing::PrintToString(capture.texts());
    EXPECT_TRUE(capture.contains("the call is dropped"));
}

}  // namespace
