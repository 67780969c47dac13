#pragma once

#include <memory>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Weak.h"

namespace engine {

class Component;

/// Owns every running frame task with a handle to its host component, and resumes the tasks
/// whose waits are over once per frame. A task whose host is gone, or that was stopped, is
/// destroyed at the next sweep and never resumed; a frame is never destroyed while it runs.
class TaskScheduler {
public:
    explicit TaskScheduler(const Clock& clock) : m_clock(clock) {}
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    /// Runs `task` at once up to its first wait; keeps it if it has not ended.
    TaskHandle start(Component& host, FrameTask task);
    /// Stops every task hosted by `host`.
    void stopAll(const Component& host);
    /// Resumes every task whose wait is over; called once per frame.
    void resumeDue();
    /// Resumes the tasks waiting for the end of this frame, once it has been drawn, and those
    /// awaiting a task that ended there; tasks that wait for it again meanwhile follow in
    /// further rounds, at most kEndOfFrameRounds of them. Called once per frame.
    void resumeAtEndOfFrame();
    /// Rounds of the end-of-frame phase in one frame: a chain of callbacks that each ask for
    /// more work at the end of the frame settles within them; a task that keeps asking again
    /// goes on at the next frame's end.
    static constexpr int kEndOfFrameRounds = 32;
    /// Destroys every task.
    void clear();
    /// Real seconds until the first waiting task is due: 0 when one waits for a frame, a
    /// condition or another task; infinity when none waits. Game time runs at `timeScale`.
    double secondsUntilDue(double timeScale) const;
    /// Tasks not yet ended, for tests and diagnostics.
    size_t runningCount() const;

private:
    friend struct FrameTask::Awaiter;

    struct Entry {
        Weak<Component> host;
        FrameTask::Handle handle;
        std::shared_ptr<TaskState> state;
        bool running = false;
    };

    /// Registers a suspended coroutine that is already bound to this scheduler.
    void adopt(const Weak<Component>& host, FrameTask::Handle handle);
    bool isDue(const TaskWait& wait) const;
    bool isDueAtEndOfFrame(const TaskWait& wait) const;
    /// Whether the entry's task may run now: not stopped, its host there and active.
    bool canRun(const Entry& entry) const;
    /// Resumes the entry's task once, with its host as the current host.
    void resume(size_t index);
    void bind(FrameTask::Handle handle, const Weak<Component>& host);
    void sweep();

    const Clock& m_clock;
    std::vector<Entry> m_entries;
    /// The host of the task being resumed, so that sub-tasks inherit it.
    Weak<Component> m_currentHost;
};

}  // namespace engine
