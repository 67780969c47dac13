#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/base/Clock.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "support/engine/EngineTestApp.h"

namespace {

class AppTest : public ::testing::Test {
protected:
    testing_support::EngineTestApp test;
    engine::App& app = test.app();
    const engine::Clock& clock = app.runtime().clock();
};

TEST_F(AppTest, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    struct Case {
        double timeScale;
        double frameSeconds;
        double gameDelta;
        double realDelta;
    };
    const Case cases[] = {
        {1.0, 0.1, 0.1, 0.1},       {0.5, 0.1, 0.05, 0.1}, {2.0, 0.1, 0.2, 0.1},
        {0.0, 0.1, 0.0, 0.1},       {-1.0, 0.1, 0.0, 0.1},  // a negative scale stops time
        {1.0, 1.0, 1.0 / 3.0, 1.0},  // one long frame never jumps ahead more than 1/3 s
        {2.0, 1.0, 2.0 / 3.0, 1.0},  // the limit applies before the scale
        {1.0, -0.5, 0.0, 0.0},       // a clock going backwards counts as no time
    };
    for (const Case& c : cases) {
        app.runtime().setTimeScale(c.timeScale);
        const double game = clock.gameTime;
        const double real = clock.realTime;
        const uint64_t frames = clock.frameCount;
        app.step(c.frameSeconds);
        EXPECT_DOUBLE_EQ(clock.deltaTime, c.gameDelta) << "scale " << c.timeScale;
        EXPECT_DOUBLE_EQ(clock.gameTime - game, c.gameDelta) << "scale " << c.timeScale;
        EXPECT_DOUBLE_EQ(clock.realDeltaTime, c.realDelta) << "scale " << c.timeScale;
        EXPECT_DOUBLE_EQ(clock.realTime - real, c.realDelta) << "scale " << c.timeScale;
        EXPECT_EQ(clock.frameCount, frames + 1);
    }
}

// Each case on an App of its own, started from zero.
TEST(AppRunTest, RunForCountsFramesAndFixedSteps) {
    struct Case {
        double seconds;
        double frameSeconds;
        double timeScale;
        uint64_t frames;
        uint64_t fixedSteps;
    };
    const Case cases[] = {
        {1.0, 1.0 / 60.0, 1.0, 60, 50},  {1.0, 0.02, 1.0, 50, 50},     {1.0, 0.1, 1.0, 10, 50},
        {1.0, 1.0 / 60.0, 0.5, 60, 25},  // fixed steps run on game time
        {2.0, 1.0 / 30.0, 1.0, 60, 100}, {0.0, 1.0 / 60.0, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        testing_support::EngineTestApp fresh;
        fresh.app().runtime().setTimeScale(c.timeScale);
        fresh.app().runFor(c.seconds, c.frameSeconds);
        const engine::Clock& after = fresh.app().runtime().clock();
        EXPECT_EQ(after.frameCount, c.frames) << c.seconds << " s in frames of " << c.frameSeconds;
        EXPECT_EQ(after.fixedStepCount, c.fixedSteps)
            << c.seconds << " s in frames of " << c.frameSeconds << " at scale " << c.timeScale;
        EXPECT_NEAR(after.realTime, c.seconds, 1e-9);
    }
}

class Quitter : public engine::Component {
public:
    int updates = 0;
    int quitOn = 3;

protected:
    void update() override {
        if (++updates == quitOn) {
            engine::Runtime::instance().quit();
        }
    }
};

TEST_F(AppTest, QuitEndsTheRunAfterTheCurrentFrame) {
    Quitter& quitter = test.scene().createObject("Quitter").addComponent<Quitter>();
    EXPECT_FALSE(app.runtime().quitRequested());

    app.runFor(10.0);

    EXPECT_TRUE(app.runtime().quitRequested());
    EXPECT_EQ(quitter.updates, 3);
    EXPECT_EQ(clock.frameCount, 3u);
    app.runFor(1.0);
    EXPECT_EQ(clock.frameCount, 3u) << "a quit application runs no more frames";
    app.run(5);
    EXPECT_EQ(clock.frameCount, 3u);
}

// Writes a setting in the frame that quits and another as the scene is taken down.
class LastWriter : public engine::Component {
protected:
    void update() override {
        engine::Runtime::instance().settings().setInt("best", 4096);
        engine::Runtime::instance().quit();
    }
    void onDestroy() override { engine::Runtime::instance().settings().setInt("closed", 1); }
};

// The end saves before it takes anything down, and again after the scene is gone: nothing
// written up to the end is lost.
TEST(AppQuitTest, TheStoreOnDiskHoldsWhatWasWrittenUpToTheEnd) {
    testing_support::TempFolder folder;
    {
        engine::AppOptions options;
        options.dataDir = folder.path();
        testing_support::EngineTestApp test(options);
        test.scene().createObject("Writer").addComponent<LastWriter>();
        test.app().run();
        ASSERT_TRUE(test.app().runtime().quitRequested());
    }
    auto store = engine::SettingsStore::open(folder.path() / "settings.db");
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ(store.value()->getInt("best"), 4096);
    EXPECT_EQ(store.value()->getInt("closed"), 1);
}

TEST_F(AppTest, HeadlessRunAdvancesWholeFramesOfTheTargetRate) {
    app.runtime().setTargetFrameRate(50);
    app.run(10);
    EXPECT_EQ(clock.frameCount, 10u);
    EXPECT_NEAR(clock.realTime, 0.2, 1e-9);
    EXPECT_EQ(clock.fixedStepCount, 10u);

    app.run(0, 0.5);
    EXPECT_NEAR(clock.realTime, 0.7, 1e-9);
}

// Records which frames each pass of a stage ran in.
struct CountingStage : engine::FrameStage {
    std::vector<uint64_t> began, lateUpdated;
    void beginFrame(engine::Runtime& app) override { began.push_back(app.clock().frameCount); }
    void lateUpdate(engine::Runtime& app) override {
        lateUpdated.push_back(app.clock().frameCount);
    }
};

// Adds stages from inside a frame, as a lazily created subsystem does; enough of them that
// the stage list has to grow while the frame walks it.
struct SpawningStage : engine::FrameStage {
    std::vector<CountingStage*> spawned;
    void beginFrame(engine::Runtime& app) override {
        if (!spawned.empty()) {
            return;
        }
        for (int i = 0; i < 32; ++i) {
            auto& added = app.addStage(std::make_unique<CountingStage>());
            spawned.push_back(static_cast<CountingStage*>(&added));
        }
        EXPECT_EQ(app.stage<CountingStage>(), spawned.front())
            << "a stage added this frame is found at once, so it is not created twice";
    }
};

TEST_F(AppTest, StagesAddedDuringAFrameStartWithTheNextFrame) {
    auto& spawner =
        static_cast<SpawningStage&>(app.runtime().addStage(std::make_unique<SpawningStage>()));
    app.step(0.1);
    ASSERT_EQ(spawner.spawned.size(), 32u);
    for (const CountingStage* stage : spawner.spawned) {
        EXPECT_TRUE(stage->began.empty());
        EXPECT_TRUE(stage->lateUpdated.empty()) << "no pass of the frame that added it";
    }
    app.step(0.1);
    for (const CountingStage* stage : spawner.spawned) {
        EXPECT_EQ(stage->began, std::vector<uint64_t>{2});
        EXPECT_EQ(stage->lateUpdated, std::vector<uint64_t>{2});
    }
}

}  // namespace

namespace {

class Plain : public engine::Component {};

// A component reaches the runtime through its host, which only a scene gives it: an object
// built apart from a scene sees no clock and no stages, and once added it sees the App's own.
TEST_F(AppTest, AComponentReachesItsHostOnlyWhileItsObjectIsInAScene) {
    auto loose = std::make_unique<engine::SceneObject>("Loose");
    engine::SceneObject& holder = loose->createChild("Child");
    Plain& plain = holder.addComponent<Plain>();
    test.frames(2);
    EXPECT_EQ(plain.host(), nullptr);
    EXPECT_EQ(holder.host(), nullptr);
    EXPECT_EQ(engine::clockOf(plain.host()).frameCount, 0u);
    EXPECT_EQ(engine::stageOf<engine::TweenStage>(plain.host()), nullptr);

    engine::SceneObject& root = app.runtime().scene().addRoot(std::move(loose));
    ASSERT_EQ(plain.host(), &app.runtime());
    EXPECT_EQ(engine::clockOf(plain.host()).frameCount, 2u);
    EXPECT_EQ(plain.host()->stage<engine::TweenStage>(), app.runtime().stage<engine::TweenStage>());
    EXPECT_NE(plain.host()->stage<engine::TweenStage>(), nullptr);

    // Kept across a scene change, it still reaches the same host from the new scene.
    root.keepAcrossScenes();
    app.loadScene("Next");
    EXPECT_EQ(&plain.host()->scene(), &app.runtime().scene());
    EXPECT_EQ(app.runtime().scene().name(), "Next");
}

}  // namespace

namespace {

// A windowed App on SDL's dummy video driver, whose loop runs on the wall clock.
class IdleLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Log::setConsoleEnabled(false);
        engine::AppOptions options;
        options.headless = false;
        options.dataDir = folder.path();
        app = std::make_unique<engine::App>(options);
        if (app->window() == nullptr) {
            GTEST_SKIP() << "no window on this machine";
        }
        // The first frames draw the empty scene; from then on nothing changes.
        app->run(3);
    }

    testing_support::TempFolder folder;
    std::unique_ptr<engine::App> app;
};

// Asks for every frame, as a component polling a load does.
class Poller : public engine::Component {
protected:
    void update() override { host()->keepAwake(); }
};

// Records the real time at which a wait of a given length ended.
class Waiter : public engine::Component {
public:
    double resumedAt = -1;
    void wait(double seconds) { startTask(waitFor(seconds)); }

private:
    engine::FrameTask waitFor(double seconds) {
        co_await engine::seconds(seconds);
        resumedAt = host()->clock().realTime;
    }
};

TEST_F(IdleLoopTest, AnUnchangingSceneSleepsInsteadOfTicking) {
    const uint64_t before = app->runtime().clock().frameCount;
    app->run(0, 1.0);
    // At 60 Hz the second would take 60 frames; idle, a few a second still come.
    EXPECT_LE(app->runtime().clock().frameCount - before, 12u);
}

TEST_F(IdleLoopTest, WorkThatAsksToStayAwakeKeepsTheFrameRate) {
    app->runtime().scene().createObject("Poller").addComponent<Poller>();
    const uint64_t before = app->runtime().clock().frameCount;
    app->run(0, 1.0);
    EXPECT_GE(app->runtime().clock().frameCount - before, 30u);
}

TEST_F(IdleLoopTest, AWaitingTaskResumesOnTimeThroughTheSleep) {
    for (const double seconds : {0.1, 0.6}) {
        auto& waiter = app->runtime().scene().createObject("Waiter").addComponent<Waiter>();
        const double start = app->runtime().clock().realTime;
        waiter.wait(seconds);
        app->run(0, seconds + 0.3);
        ASSERT_GE(waiter.resumedAt, 0) << seconds << " s";
        EXPECT_GE(waiter.resumedAt - start, seconds - 1e-6) << seconds << " s";
        // One frame of 60 Hz late at most, with room for a loaded machine.
        EXPECT_LE(waiter.resumedAt - start, seconds + 0.1) << seconds << " s";
    }
}

// Records when each frame ran.
class FrameClock : public engine::Component {
public:
    std::vector<std::chrono::steady_clock::time_point> frames;

protected:
    void update() override { frames.push_back(std::chrono::steady_clock::now()); }
};

// The dummy driver reads no input of its own: the idle loop sleeps until its next frame in
// one wait, and an event queued by another thread (a phone's touch) must still cut it short.
TEST_F(IdleLoopTest, AnEventQueuedByAnotherThreadWakesTheSleepAtOnce) {
    using SteadyClock = std::chrono::steady_clock;
    auto& clock = app->runtime().scene().createObject("Clock").addComponent<FrameClock>();
    // Apart by a time that is no multiple of the idle frames' quarter second, so that without
    // the wake-up some events would wait most of a quarter second for the next frame.
    constexpr int kEvents = 5;
    std::vector<SteadyClock::time_point> pushed;
    std::thread pusher([&pushed] {
        for (int i = 0; i < kEvents; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(370));
            pushed.push_back(SteadyClock::now());
            SDL_Event event{};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        }
    });
    app->run(0, 0.37 * kEvents + 0.3);
    pusher.join();
    ASSERT_EQ(pushed.size(), static_cast<size_t>(kEvents));
    for (const SteadyClock::time_point push : pushed) {
        const auto next =
            std::find_if(clock.frames.begin(), clock.frames.end(),
                         [&](SteadyClock::time_point frame) { return frame >= push; });
        ASSERT_NE(next, clock.frames.end());
        // Within a few frames of 60 Hz, with room for a loaded machine.
        EXPECT_LE(std::chrono::duration<double>(*next - push).count(), 0.1);
    }
}

// Presses a key from a task, as a timed input script does, and notes when a frame saw it.
class KeyTapper : public engine::Component {
public:
    double pressedAt = -1;
    double seenAt = -1;
    void tapAfter(double seconds) { startTask(tap(seconds)); }

protected:
    void update() override {
        if (seenAt < 0 && pressedAt >= 0 && input().keyDown(engine::KeyCode::Space)) {
            seenAt = host()->clock().realTime;
        }
    }

private:
    engine::Input& input() { return *host()->stage<engine::Input>(); }
    engine::FrameTask tap(double seconds) {
        co_await engine::seconds(seconds);
        pressedAt = host()->clock().realTime;
        input().pressKey(engine::KeyCode::Space);
    }
};

// Input queued during a frame is due at the next one: the loop must not sleep first.
TEST_F(IdleLoopTest, InputQueuedWithinAFrameReachesTheNextFrameWithoutASleep) {
    auto& tapper = app->runtime().scene().createObject("Tapper").addComponent<KeyTapper>();
    tapper.tapAfter(0.3);
    app->run(0, 1.0);
    ASSERT_GE(tapper.seenAt, 0) << "the press never reached a frame";
    EXPECT_LE(tapper.seenAt - tapper.pressedAt, 0.1);
}

}  // namespace
