/*
 * Drives coroutine tasks: each runs at once up to its first wait, then sits in m_entries until a
 * per-frame pass finds that wait over. start() and the awaiter bind a coroutine, run its first
 * stretch and adopt() it only if it has not finished. The two resume passes walk the list by index
 * and leave removal to sweep(), the one place where listed frames are destroyed. Stopping merely
 * sets a flag in the shared TaskState, which outlives the frame and tells handles and awaiting
 * parents the outcome.
 */
#include "engine/scene/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/base/Assert.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"

namespace engine {

// The exception is not kept for an awaiting parent: once this returns, the coroutine goes to its
// final suspend point, so the parent becomes due as after a normal end.
void FrameTask::promise_type::unhandled_exception() {
    // A failing task ends alone; the game goes on.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        Log::exception(std::string("frame task failed: ") + error.what());
    } catch (...) {
        Log::exception("frame task failed with an unknown exception");
    }
}

// Runs the sub-task at once, inside the parent's co_await. Returning false lets the parent go on
// without suspending, as the child has already ended; true leaves it suspended until the child's
// state reads as over.
bool FrameTask::Awaiter::await_suspend(Handle parent) {
    TaskScheduler* scheduler = parent.promise().scheduler;
    ENGINE_ASSERT(scheduler != nullptr, "a sub-task needs a running parent task");
    const Weak<Component> host = scheduler->m_currentHost;
    scheduler->bind(child, host);
    child.promise().state->parent = parent.promise().state;
    std::shared_ptr<const TaskState> childState = child.promise().state;
    const Weak<Component> previousHost = scheduler->m_currentHost;
    child.resume();
    scheduler->m_currentHost = previousHost;
    if (child.done()) {
        child.destroy();
        return false;
    }
    scheduler->adopt(host, child);
    parent.promise().wait = {};
    parent.promise().wait.kind = TaskWait::Kind::Task;
    parent.promise().wait.task = std::move(childState);
    return true;
}

TaskScheduler::~TaskScheduler() {
    clear();
}

void TaskScheduler::bind(FrameTask::Handle handle, const Weak<Component>& host) {
    handle.promise().scheduler = this;
    handle.promise().clock = &m_clock;
    m_currentHost = host;
}

TaskHandle TaskScheduler::start(Component& host, FrameTask task) {
    FrameTask::Handle handle = task.release();
    if (!handle) {
        return {};
    }
    const Weak<Component> hostHandle(&host);
    std::shared_ptr<TaskState> state = handle.promise().state;
    const Weak<Component> previousHost = m_currentHost;
    bind(handle, hostHandle);
    handle.resume();
    m_currentHost = previousHost;
    // The first stretch can end the task, stop it or destroy its host. The weak handle shows the
    // last case without touching host, which may dangle by then.
    if (handle.done() || state->stopped || !hostHandle) {
        handle.destroy();
        return TaskHandle(state);
    }
    adopt(hostHandle, handle);
    return TaskHandle(state);
}

void TaskScheduler::adopt(const Weak<Component>& host, FrameTask::Handle handle) {
    m_entries.push_back({host, handle, handle.promise().state, false});
}

// Only marks the states, so a task may call this on its own host while it runs; the frames go at
// the next sweep().
void TaskScheduler::stopAll(const Component& host) {
    for (Entry& entry : m_entries) {
        if (entry.host.get() == &host) {
            entry.state->stopped = true;
        }
    }
}

bool TaskScheduler::isDue(const TaskWait& wait) const {
    switch (wait.kind) {
        case TaskWait::Kind::None:
            return true;
        case TaskWait::Kind::NextFrame:
            return m_clock.frameCount >= wait.frame;
        case TaskWait::Kind::GameTime:
            return m_clock.gameTime >= wait.gameTime;
        case TaskWait::Kind::FixedStep:
            return m_clock.fixedStepCount >= wait.fixedStep;
        case TaskWait::Kind::Predicate:
            // The stored frame itself is excluded: with wait.frame 10 the predicate is first
            // called in frame 11, whereas a NextFrame wait with 10 is due in frame 10. An empty
            // predicate counts as true.
            return m_clock.frameCount > wait.frame && (!wait.predicate || wait.predicate());
        case TaskWait::Kind::Task:
            return !wait.task || wait.task->done || wait.task->stopped;
        case TaskWait::Kind::EndOfFrame:
            return false;
    }
    return true;
}

bool TaskScheduler::isDueAtEndOfFrame(const TaskWait& wait) const {
    if (wait.kind == TaskWait::Kind::EndOfFrame) {
        return true;
    }
    // Only a task that ended in this phase: one that ended earlier in the frame lets its
    // parent go on at the next frame's pass, as it always has.
    return wait.kind == TaskWait::Kind::Task && wait.task != nullptr && wait.task->done &&
           wait.task->endedAtEndOfFrame == m_clock.frameCount;
}

// An inactive host pauses its task rather than ending it, since sweep() ignores activity. The
// clock is not held back for it, so a GameTime wait can be due the moment the host is active
// again.
bool TaskScheduler::canRun(const Entry& entry) const {
    return !entry.state->stoppedInChain() && entry.host && entry.host->isActiveAndEnabled();
}

void TaskScheduler::resume(size_t index) {
    // The entry is looked up again after the resume: tasks started meanwhile grow the list.
    FrameTask::Handle handle = m_entries[index].handle;
    // If the task reaches clear() while it executes, this flag makes sweep() skip the entry
    // instead of destroying the frame in use.
    m_entries[index].running = true;
    m_currentHost = m_entries[index].host;
    handle.resume();
    m_currentHost.reset();
    m_entries[index].running = false;
}

void TaskScheduler::resumeDue() {
    // Tasks started during this pass are resumed from the next frame on.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (canRun(m_entries[i]) && isDue(m_entries[i].handle.promise().wait)) {
            resume(i);
        }
    }
    sweep();
}

void TaskScheduler::resumeAtEndOfFrame() {
    for (int round = 0; round < kEndOfFrameRounds; ++round) {
        // Tasks that start or wait again during a round are resumed in the next one.
        const size_t count = m_entries.size();
        bool resumedAny = false;
        for (size_t i = 0; i < count; ++i) {
            if (!canRun(m_entries[i]) || !isDueAtEndOfFrame(m_entries[i].handle.promise().wait)) {
                continue;
            }
            resume(i);
            resumedAny = true;
            if (m_entries[i].handle.done()) {
                // Stamped before sweep() drops the entry. When a child ends here in frame 7, its
                // state keeps the 7, and a parent awaiting it can go on in this phase instead of
                // in frame 8.
                m_entries[i].state->endedAtEndOfFrame = m_clock.frameCount;
            }
        }
        sweep();
        if (!resumedAny) {
            return;
        }
    }
}

void TaskScheduler::sweep() {
    std::erase_if(m_entries, [](Entry& entry) {
        const bool finished = entry.handle.done() || entry.state->stoppedInChain() || !entry.host;
        if (finished && !entry.running) {
            // Whatever ends a task that has not run to its end counts as stopping it, so that
            // its handle and the tasks awaiting it see it as over.
            entry.state->done = entry.state->done || entry.handle.done();
            // A host destroyed in mid-wait leaves done false, so stopped becomes true and isDue()
            // lets an awaiting parent go on.
            entry.state->stopped = entry.state->stopped || !entry.state->done;
            entry.handle.destroy();
            return true;
        }
        return false;
    });
}

void TaskScheduler::clear() {
    for (Entry& entry : m_entries) {
        entry.state->stopped = true;
    }
    sweep();
}

double TaskScheduler::secondsUntilDue(double timeScale) const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double soonest = kNever;
    for (const Entry& entry : m_entries) {
        if (entry.state->stoppedInChain() || entry.handle.done() || !entry.host ||
            !entry.host->isActiveAndEnabled()) {
            continue;
        }
        const TaskWait& wait = entry.handle.promise().wait;
        double seconds = 0;
        if (wait.kind == TaskWait::Kind::GameTime) {
            // Game seconds become real ones: due at 5.0, now 4.0, scale 0.5 gives 2 real seconds.
            // At scale 0 game time stands still.
            seconds = timeScale > 0 ? (wait.gameTime - m_clock.gameTime) / timeScale : kNever;
        } else if (wait.kind == TaskWait::Kind::FixedStep) {
            // Converted before subtracting, so a step already passed gives a negative count, which
            // is raised to 0 below. Two steps left with half a step accumulated make one and a
            // half at scale 1.
            const double steps =
                static_cast<double>(wait.fixedStep) - static_cast<double>(m_clock.fixedStepCount);
            seconds = timeScale > 0
                          ? (steps * Clock::kFixedStep - m_clock.fixedAccumulator) / timeScale
                          : kNever;
        }
        soonest = std::min(soonest, std::max(seconds, 0.0));
    }
    return soonest;
}

// A task on an inactive host still counts, and so does one whose host is gone until sweep()
// removes it.
size_t TaskScheduler::runningCount() const {
    size_t count = 0;
    for (const Entry& entry : m_entries) {
        count += entry.state->stoppedInChain() || entry.handle.done() ? 0 : 1;
    }
    return count;
}

}  // namespace engine
