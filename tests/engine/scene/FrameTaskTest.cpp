/*
 * Checks when coroutine tasks started on a component resume: on a later frame, after game time or
 * a fixed step, once a condition holds, at the end of a frame, or when a sub-task ends. Small task
 * bodies write to their host's journal, which also records the frame of each entry. A task runs
 * inside startTask up to its first wait, so tests can read the journal before stepping anything;
 * they then advance the app and compare order and frame numbers. Tasks hold a plain pointer to
 * their host, which must outlive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "support/engine/EngineTestApp.h"

namespace {

/// Hosts the tasks under test; the task bodies below write into its journal.
class Host : public engine::Component {
public:
    // Written through note(), which keeps it in step with the frame numbers. A test that clears it
    // and then reads frames by index must clear both, or the indexes drift apart.
    std::vector<std::string> journal;
    /// Frame numbers on which the journal was written, in step with it.
    std::vector<uint64_t> frames;
    // Runs on each update for as long as it is set; empty means nothing to do.
    std::function<void(Host&)> whenUpdate;

    void note(std::string what) {
        journal.push_back(std::move(what));
        frames.push_back(engine::Runtime::instance().clock().frameCount);
    }

protected:
    void update() override {
        if (whenUpdate) {
            // Calls a copy, because the action may set whenUpdate to null, which would otherwise
            // destroy the function while it runs.
            auto action = whenUpdate;
            action(*this);
        }
    }
};

// A count of 0 never suspends, so both notes are written before startTask returns.
engine::FrameTask waitFrames(Host* host, int count) {
    host->note("begin");
    for (int i = 0; i < count; ++i) {
        co_await engine::nextFrame();
    }
    host->note("end");
}

// The duration is in game time, so the time scale stretches it. Even 0 waits for the next frame.
engine::FrameTask waitSeconds(Host* host, double duration) {
    host->note("begin");
    co_await engine::seconds(duration);
    host->note("end");
}

engine::FrameTask waitFixedStep(Host* host) {
    host->note("begin");
    co_await engine::nextFixedStep();
    host->note("end");
}

// The lambda holds a shared_ptr and so has a destructor: it must be a named variable, as until
// refuses such a temporary. Sharing the flag lets the test raise it while the task waits.
engine::FrameTask waitUntil(Host* host, std::shared_ptr<bool> flag) {
    host->note("begin");
    const auto raised = [flag] { return *flag; };
    co_await engine::until(raised);
    host->note("end");
}

struct Operation {
    bool finished = false;
    bool isDone() const { return finished; }
};

// The waits take values with a destructor only from named variables (see SafeInCoAwait).
template <class Argument>
concept UntilAccepts = requires(Argument&& argument) {
    // Forwarding keeps the kind of argument: a type with & asks about a named variable, a plain
    // type about a temporary.
    engine::until(std::forward<Argument>(argument));
};
template <class Argument>
concept UntilDoneAccepts = requires(Argument&& argument) {
    engine::untilDone(std::forward<Argument>(argument));
};
static_assert(UntilAccepts<std::function<bool()>&>);
static_assert(UntilAccepts<const std::function<bool()>&>);
// A plain function pointer has no destructor to run, so even a temporary one is accepted.
static_assert(UntilAccepts<bool (*)()>);
static_assert(!UntilAccepts<std::function<bool()>>);
static_assert(!UntilAccepts<int>, "not a predicate");
static_assert(UntilDoneAccepts<std::shared_ptr<Operation>&>);
static_assert(!UntilDoneAccepts<std::shared_ptr<Operation>>);

// The parameter lives in the coroutine's own frame, which makes it a named variable that untilDone
// accepts and keeps the operation alive during the wait.
engine::FrameTask waitOperation(Host* host, std::shared_ptr<Operation> operation) {
    host->note("begin");
    co_await engine::untilDone(operation);
    host->note("end");
}

// Notes a step after each resume, so 2 frames give four entries: begin, two steps and end.
engine::FrameTask child(Host* host, int frames) {
    host->note("child begin");
    for (int i = 0; i < frames; ++i) {
        co_await engine::nextFrame();
        host->note("child step");
    }
    host->note("child end");
}

engine::FrameTask parent(Host* host, int childFrames) {
    host->note("parent begin");
    co_await child(host, childFrames);
    host->note("parent end");
}

// Throws only after a wait, so the exception comes out while the scheduler resumes the task, not
// inside startTask.
engine::FrameTask failing(Host* host) {
    host->note("begin");
    co_await engine::nextFrame();
    throw std::runtime_error("the task broke");
}

// Has no end of its own: it has to be stopped from outside.
engine::FrameTask forever(Host* host) {
    for (;;) {
        co_await engine::nextFrame();
        host->note("tick");
    }
}

// The last note is out of reach while the sub-task loops; it would show up in the journal if
// stopping let the parent go on.
engine::FrameTask parentOfForever(Host* host) {
    co_await forever(host);
    host->note("parent end");
}

// From the second round on, the wait is asked for while the frame is already ending, and still
// resumes within that frame.
engine::FrameTask waitEndsOfFrame(Host* host, int times) {
    host->note("begin");
    for (int i = 0; i < times; ++i) {
        co_await engine::endOfFrame();
        host->note("end of frame");
    }
}

engine::FrameTask parentOfEndOfFrame(Host* host) {
    host->note("parent begin");
    co_await waitEndsOfFrame(host, 1);
    host->note("parent end");
}

// Waits again each time it resumes, so a frame could never end if the scheduler did not limit its
// rounds. The counter is the caller's and must outlive the task.
engine::FrameTask countEndsOfFrame(int* count) {
    for (;;) {
        co_await engine::endOfFrame();
        ++*count;
    }
}

/// Notes in its host's journal when each frame is drawn.
struct DrawNoter : engine::FrameStage {
    explicit DrawNoter(Host& noted) : host(noted) {}
    void draw(engine::Runtime& /*runtime*/) override { host.note("drawn"); }
    Host& host;
};

class FrameTaskTest : public ::testing::Test {
protected:
    // Must be declared before host, whose initialiser creates an object in this app's scene;
    // members are initialised in order of declaration.
    testing_support::EngineTestApp test;
    Host& host = test.scene().createObject("Host").addComponent<Host>();

    uint64_t frame() { return test.app().runtime().clock().frameCount; }
};

TEST_F(FrameTaskTest, TaskRunsAtOnceUpToItsFirstWait) {
    engine::TaskHandle task = host.startTask(waitFrames(&host, 1));
    EXPECT_EQ(host.journal, (std::vector<std::string>{"begin"}));
    EXPECT_FALSE(task.done());

    engine::TaskHandle quick = host.startTask(waitFrames(&host, 0));
    EXPECT_TRUE(quick.done()) << "a task without a wait ends inside startTask";
}

TEST_F(FrameTaskTest, NextFrameResumesOnEachFollowingFrame) {
    // Read before the task starts: three waits of one frame each put the last note at start + 3.
    const uint64_t start = frame();
    engine::TaskHandle task = host.startTask(waitFrames(&host, 3));
    test.frames(2);
    EXPECT_FALSE(task.done());
    test.frames(1);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(host.frames.back(), start + 3);
}

// Each case on an App of its own, started from zero.
TEST(FrameTaskTimeTest, SecondsCountGameTime) {
    // A frame adds its length times the time scale. At half speed that is 0.0625 s, so seven
    // frames reach 0.4375 s and the eighth 0.5 s. Frames of 0.125 s add up exactly in binary, so
    // the end falls on the very frame expected. With frames of 1 s, each counted as a third, two
    // reach 0.67 s and the third passes 0.9 s.
    struct Case {
        double timeScale;
        double duration;
        double frameSeconds;
        int framesBeforeEnd;  // frames that pass with the task still waiting
    };
    const Case cases[] = {
        {1.0, 0.5, 0.125, 3},  // resumes on the frame that reaches 0.5 s
        {0.5, 0.5, 0.125, 7},  // half speed: 1 s of real time
        {2.0, 0.5, 0.125, 1},  // double speed
        {1.0, 0.0, 0.125, 0},  // no delay: the next frame
        {1.0, 0.9, 1.0, 2},    // a long frame counts only a third of a second
    };
    for (const Case& c : cases) {
        testing_support::EngineTestApp app;
        Host& h = app.scene().createObject("Host").addComponent<Host>();
        app.app().runtime().setTimeScale(c.timeScale);
        engine::TaskHandle task = h.startTask(waitSeconds(&h, c.duration));
        for (int i = 0; i < c.framesBeforeEnd; ++i) {
            app.app().step(c.frameSeconds);
            EXPECT_FALSE(task.done()) << "scale " << c.timeScale << " frame " << i + 1;
        }
        app.app().step(c.frameSeconds);
        EXPECT_TRUE(task.done()) << "scale " << c.timeScale << " duration " << c.duration;
    }
}

TEST_F(FrameTaskTest, SecondsNeverEndWhileTimeIsStopped) {
    test.app().runtime().setTimeScale(0);
    engine::TaskHandle task = host.startTask(waitSeconds(&host, 0.1));
    // Two seconds of frames add no game time, so the whole 0.1 s is still to wait when the scale
    // returns to 1.
    test.app().runFor(2.0);
    EXPECT_FALSE(task.done());
    test.app().runtime().setTimeScale(1);
    test.app().runFor(0.2);
    EXPECT_TRUE(task.done());
}

TEST_F(FrameTaskTest, NextFixedStepResumesAfterTheNextFixedStep) {
    // Frames of 0.015 s: the first fixed step (0.02 s) runs on the second frame.
    engine::TaskHandle task = host.startTask(waitFixedStep(&host));
    const uint64_t steps = test.app().runtime().clock().fixedStepCount;
    test.app().step(0.015);
    EXPECT_FALSE(task.done());
    // The two frames make 0.03 s, room for one step of 0.02 s, so the step count grows by exactly
    // one.
    test.app().step(0.015);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(test.app().runtime().clock().fixedStepCount, steps + 1);
}

TEST_F(FrameTaskTest, UntilResumesOnTheFrameItsConditionHolds) {
    auto flag = std::make_shared<bool>(false);
    engine::TaskHandle task = host.startTask(waitUntil(&host, flag));
    test.frames(3);
    EXPECT_FALSE(task.done());
    *flag = true;
    test.frames(1);
    EXPECT_TRUE(task.done());
}

// A condition that already holds is first tested on the next frame, even when the task was
// started during this frame's updates, before the frame's tasks are resumed.
TEST_F(FrameTaskTest, UntilIsTestedFromTheNextFrameOn) {
    auto flag = std::make_shared<bool>(true);
    engine::TaskHandle task;
    host.whenUpdate = [&](Host& self) {
        // The action stays set for both frames; the note the task writes at once fills the
        // journal, so the second update starts no other task.
        if (self.journal.empty()) {
            task = self.startTask(waitUntil(&self, flag));
        }
    };
    test.frames(1);
    ASSERT_EQ(host.journal, (std::vector<std::string>{"begin"}));
    EXPECT_FALSE(task.done());
    test.frames(1);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(host.frames[1], host.frames[0] + 1);
}

TEST_F(FrameTaskTest, UntilDoneWaitsForTheOperation) {
    auto operation = std::make_shared<Operation>();
    engine::TaskHandle task = host.startTask(waitOperation(&host, operation));
    test.frames(2);
    EXPECT_FALSE(task.done());
    operation->finished = true;
    test.frames(1);
    EXPECT_TRUE(task.done());
}

TEST_F(FrameTaskTest, AwaitingAnotherTaskResumesWhenItEnds) {
    engine::TaskHandle task = host.startTask(parent(&host, 2));
    EXPECT_EQ(host.journal, (std::vector<std::string>{"parent begin", "child begin"}));
    test.frames(1);
    EXPECT_FALSE(task.done());
    test.frames(1);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(host.journal, (std::vector<std::string>{"parent begin", "child begin", "child step",
                                                      "child step", "child end", "parent end"}));
    // Entry 4 is the child's end and the last one the parent's, so equal numbers mean no frame was
    // lost between them.
    EXPECT_EQ(host.frames.back(), host.frames[4]) << "the parent goes on in the child's frame";

    // A sub-task that ends without waiting lets the parent go straight on.
    host.journal.clear();
    engine::TaskHandle quick = host.startTask(parent(&host, 0));
    EXPECT_TRUE(quick.done());
    EXPECT_EQ(host.journal,
              (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
}

TEST_F(FrameTaskTest, StoppedTaskNeverRunsAgainAndNeitherDoesItsSubTask) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as both bodies take nothing but the host.
        engine::FrameTask (*body)(Host*);
    };
    const Case cases[] = {{"task", forever}, {"task awaiting a sub-task", parentOfForever}};
    for (const Case& c : cases) {
        host.journal.clear();
        engine::TaskHandle task = host.startTask(c.body(&host));
        test.frames(2);
        ASSERT_EQ(host.journal.size(), 2u) << c.what;

        // Stopping takes effect at once: the handle reads done before another frame runs. For the
        // parent, the sub-task it awaits must go too, or its ticks would continue and the running
        // count stay above 0.
        task.stop();
        EXPECT_TRUE(task.done()) << c.what;
        test.frames(3);
        EXPECT_EQ(host.journal.size(), 2u) << c.what;
        EXPECT_EQ(test.app().runtime().tasks().runningCount(), 0u) << c.what;
    }
}

TEST_F(FrameTaskTest, ExceptionEndsOnlyTheFailingTaskAndIsLogged) {
    engine::LogCapture capture;
    engine::TaskHandle broken = host.startTask(failing(&host));
    engine::TaskHandle healthy = host.startTask(waitFrames(&host, 3));
    // Both tasks resume on this frame, the failing one started first, so an exception that escaped
    // could keep the healthy one from its turn. That one needs three frames in all: this and the
    // two below.
    test.frames(1);
    EXPECT_TRUE(broken.done());
    EXPECT_FALSE(healthy.done());
    ASSERT_EQ(capture.count("the task broke"), 1) << ::testing::PrintToString(capture.texts());
    EXPECT_EQ(capture.lines().front().level, engine::LogLevel::Exception);
    test.frames(2);
    EXPECT_TRUE(healthy.done());
    // A failing task does not disable the component that hosts it.
    EXPECT_TRUE(host.isActiveAndEnabled());
}

TEST_F(FrameTaskTest, TasksStartedWhileTasksResumeRunFromTheNextFrame) {
    // A task that starts another when it resumes: the new one runs to its first wait at once
    // and is resumed from the following frame on.
    struct Starter {
        // A static function keeps its host parameter in the coroutine frame, whereas the captures
        // of a lambda would die with the lambda, before the task resumes.
        static engine::FrameTask run(Host* host) {
            co_await engine::nextFrame();
            // The handle is dropped at once and the task still runs to its end, so a handle does
            // not own its task.
            host->startTask(waitFrames(host, 1));
        }
    };
    host.startTask(Starter::run(&host));
    test.frames(1);
    ASSERT_EQ(host.journal, (std::vector<std::string>{"begin"}));
    test.frames(1);
    EXPECT_EQ(host.journal, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(host.frames[1], host.frames[0] + 1);
}

TEST_F(FrameTaskTest, EndOfFrameResumesOnceTheFrameIsDrawnWithinTheSameFrame) {
    struct Case {
        const char* name;
        engine::FrameTask (*body)(Host*);
        bool startedInUpdate;  // else between two frames
        // The exact entries expected, in order. A single "drawn" among three ends of frame shows
        // that waiting again does not draw the frame again.
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"awaited during the frame",
         [](Host* h) { return waitEndsOfFrame(h, 1); },
         true,
         {"begin", "drawn", "end of frame"}},
        {"awaited between frames",
         [](Host* h) { return waitEndsOfFrame(h, 1); },
         false,
         {"begin", "drawn", "end of frame"}},
        {"awaited again at the end of the frame",
         [](Host* h) { return waitEndsOfFrame(h, 3); },
         true,
         {"begin", "drawn", "end of frame", "end of frame", "end of frame"}},
        {"a parent whose sub-task ends there",
         parentOfEndOfFrame,
         true,
         {"parent begin", "begin", "drawn", "end of frame", "parent end"}},
    };
    // Added once, it stays for all the cases, and each of them steps a single frame.
    test.app().runtime().addStage(std::make_unique<DrawNoter>(host));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.journal.clear();
        host.frames.clear();
        engine::TaskHandle task;
        if (c.startedInUpdate) {
            // Starts the task from inside the frame's update and then clears itself, so that a
            // later case does not start it again.
            host.whenUpdate = [&](Host& self) {
                task = self.startTask(c.body(&self));
                self.whenUpdate = nullptr;
            };
        } else {
            task = host.startTask(c.body(&host));
        }
        test.frames(1);
        EXPECT_TRUE(task.done());
        EXPECT_EQ(host.journal, c.journal);
        EXPECT_EQ(host.frames.back(), frame());
        // Entry 0 is left out because a task started between frames writes it under the previous
        // frame's number. Entry 1 is the drawing, or for the parent the sub-task's begin, written
        // during the same frame's update.
        EXPECT_EQ(host.frames[1], frame()) << "drawn in the frame that asked";
    }
}

TEST_F(FrameTaskTest, ATaskThatKeepsWaitingForTheEndOfTheFrameLetsTheFrameEnd) {
    int ends = 0;
    host.startTask(countEndsOfFrame(&ends));
    engine::TaskHandle other = host.startTask(waitFrames(&host, 2));
    test.frames(1);
    // Each round resumes the task once. The wait still open after the last round carries over, so
    // the next frame adds as many again.
    EXPECT_EQ(ends, engine::TaskScheduler::kEndOfFrameRounds);
    test.frames(1);
    EXPECT_EQ(ends, 2 * engine::TaskScheduler::kEndOfFrameRounds);
    EXPECT_TRUE(other.done()) << "the frames went on";
}

}  // namespace

namespace {

/// Starts a task while it wakes up, before it is enabled.
class StartsInAwake : public Host {
protected:
    // Runs inside addComponent, so the first note is in the journal before the test steps a frame.
    void awake() override { startTask(waitFrames(this, 1)); }
};

TEST(FrameTaskAwake, ATaskStartedInAwakeRunsAndResumes) {
    testing_support::EngineTestApp test;
    auto& host = test.scene().createObject("host").addComponent<StartsInAwake>();
    EXPECT_EQ(host.journal, std::vector<std::string>({"begin"}));
    test.frames(1);
    EXPECT_EQ(host.journal, std::vector<std::string>({"begin", "end"}));
}

TEST(FrameTaskAwake, ATaskCannotStartOnAnInactiveObject) {
    testing_support::EngineTestApp test;
    engine::SceneObject& object = test.scene().createObject("host");
    // Has to come before addComponent, so that the host is on an inactive object from the start.
    object.setActive(false);
    auto& host = object.addComponent<Host>();
    engine::LogCapture log;
    // The task object is made before startTask can refuse it, yet the journal stays empty: the
    // body does not begin until it is started. The refusal gives back a handle that already reads
    // done, so callers waiting on it do not hang.
    EXPECT_TRUE(host.startTask(waitFrames(&host, 1)).done());
    EXPECT_TRUE(host.journal.empty());
    EXPECT_TRUE(log.contains("cannot start a task"));
}

}  // namespace
