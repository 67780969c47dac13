#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Coroutine.h"

namespace engine {

class TaskScheduler;

/// What a suspended frame task waits for; the scheduler tests it once per frame.
struct TaskWait {
    enum class Kind { None, NextFrame, GameTime, FixedStep, Predicate, Task, EndOfFrame };
    Kind kind = Kind::None;
    uint64_t frame = 0;
    double gameTime = 0;
    uint64_t fixedStep = 0;
    std::function<bool()> predicate;
    std::shared_ptr<const struct TaskState> task;
};

/// Shared between a running task, its handle and tasks that wait for it.
struct TaskState {
    bool done = false;
    bool stopped = false;
    /// The frame in whose end-of-frame phase the task ended, or 0: a task awaiting it goes on
    /// in that same phase.
    uint64_t endedAtEndOfFrame = 0;
    /// For a sub-task: the state of the task awaiting it, which takes the sub-task with it
    /// when it is stopped.
    std::shared_ptr<const TaskState> parent;

    /// Stopped itself or through a task that awaits it.
    bool stoppedInChain() const {
        for (const TaskState* state = this; state != nullptr; state = state->parent.get()) {
            if (state->stopped) {
                return true;
            }
        }
        return false;
    }
};

/// A resumable task advanced once per frame, written as a C++20 coroutine returning
/// FrameTask. Start it with Component::startTask; inside, co_await nextFrame(), endOfFrame(),
/// seconds(s), nextFixedStep(), until(predicate), untilDone(operation) or another FrameTask.
class FrameTask {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        const Clock* clock = nullptr;
        TaskWait wait;
        std::shared_ptr<TaskState> state = std::make_shared<TaskState>();

        FrameTask get_return_object() {
            return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    explicit FrameTask(Handle handle) : m_handle(handle) {}
    FrameTask(FrameTask&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    FrameTask& operator=(FrameTask&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    ~FrameTask() { reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    /// Gives up ownership of the coroutine (to the scheduler).
    Handle release() { return std::exchange(m_handle, {}); }

    /// co_await on a task runs it as a sub-task and resumes the caller once it has ended.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{release()}; }

private:
    void reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle;
};

/// Lets a caller see whether a task has ended and stop it early.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}
    /// True once the task has ended, been stopped, or never started.
    bool done() const { return !m_state || m_state->done || m_state->stopped; }
    /// The task does not run again.
    void stop() {
        if (m_state) {
            m_state->stopped = true;
        }
    }

private:
    std::shared_ptr<TaskState> m_state;
};

namespace wait_detail {
/// Base of the waits: records what to wait for on the suspending task's promise.
template <class Fill>
struct WaitAwaiter {
    Fill fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle handle) {
        FrameTask::promise_type& promise = handle.promise();
        promise.wait = {};
        fill(promise.wait, *promise.clock);
    }
    void await_resume() const noexcept {}
};
template <class Fill>
WaitAwaiter<Fill> makeWait(Fill fill) {
    return {std::move(fill)};
}
}  // namespace wait_detail

/// Resumes on the next frame.
inline auto nextFrame() {
    return wait_detail::makeWait([](TaskWait& wait, const Clock& clock) {
        wait.kind = TaskWait::Kind::NextFrame;
        wait.frame = clock.frameCount + 1;
    });
}

/// Resumes once `duration` seconds of game time have passed (on the first frame at or after).
inline auto seconds(double duration) {
    return wait_detail::makeWait([duration](TaskWait& wait, const Clock& clock) {
        wait.kind = TaskWait::Kind::GameTime;
        wait.gameTime = clock.gameTime + duration;
    });
}

/// Resumes at the end of this frame, once it has been drawn, from the frame loop: work that
/// must not run inside the call that asked for it (a callback), but need not wait for another
/// frame either. Awaited during that end-of-frame phase, it resumes in a further round of the
/// same phase; a frame runs a bounded number of rounds and leaves the rest to the next one.
inline auto endOfFrame() {
    return wait_detail::makeWait(
        [](TaskWait& wait, const Clock& /*clock*/) { wait.kind = TaskWait::Kind::EndOfFrame; });
}

/// Resumes after the next fixed step has run.
inline auto nextFixedStep() {
    return wait_detail::makeWait([](TaskWait& wait, const Clock& clock) {
        wait.kind = TaskWait::Kind::FixedStep;
        wait.fixedStep = clock.fixedStepCount + 1;
    });
}

/// What may be handed to a wait inside a co_await expression: a named variable, or a temporary
/// without a destructor (a lambda capturing only `this`, references or plain numbers).
/// GCC 12 destroys a temporary that has a destructor twice when it is made inside a co_await
/// expression, which frees a captured shared_ptr or string under the task; bind such a value
/// to a local variable and pass that.
template <class T>
concept SafeInCoAwait =
    std::is_lvalue_reference_v<T> || std::is_trivially_destructible_v<std::remove_cvref_t<T>>;

/// Resumes on the first frame on which `predicate` holds (tested from the next frame on).
template <class Predicate>
requires SafeInCoAwait<Predicate> && std::is_invocable_r_v<bool, Predicate&>
auto until(Predicate&& predicate) {
    std::function<bool()> held(std::forward<Predicate>(predicate));
    return wait_detail::makeWait([held = std::move(held)](TaskWait& wait, const Clock& clock) {
        wait.kind = TaskWait::Kind::Predicate;
        // The frame it starts waiting on, so that it is first tested on a later one.
        wait.frame = clock.frameCount;
        wait.predicate = held;
    });
}

/// Resumes once an operation (anything with isDone()) has finished. The operation must live
/// until then; pass the shared_ptr that holds it as a named variable.
template <class Pointer>
requires SafeInCoAwait<Pointer>
auto untilDone(Pointer&& operation) {
    using Operation = typename std::remove_cvref_t<Pointer>::element_type;
    std::shared_ptr<Operation> held = operation;
    auto isDone = [held = std::move(held)] { return held->isDone(); };
    return until(isDone);
}

}  // namespace engine
