// The process-wide event loop: timers (on the current clock), callbacks posted to the event
// thread and the fibers of the Scheduler, run by whichever backend is installed (the headless
// one in tests, Qt in the application). Event thread; Post, CallAt and CancelCall also inside
// fibers.
//
// An exception that escapes a timer's action, a posted callback or a fiber does not unwind the
// backend's frames: RunDueWork keeps it, and it is rethrown on the way out of the outermost
// loop (Run here; RunUntilIdle and the other entry points of the headless backend).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "framework/runtime/DeadlineQueue.h"

namespace fw {

class EventLoopBackend;

class EventLoop {
public:
    using CallId = DeadlineQueue::EntryId;

    static EventLoop& Instance();

    // Not owned; nullptr uninstalls. Event thread, outside any loop.
    void SetBackend(EventLoopBackend* backend);
    EventLoopBackend* Backend() const { return backend_; }

    // The application's main loop: returns after Quit(); rethrows an exception that reached it.
    void Run();
    void Quit();
    // A nested loop on the event thread until done() is true: timers fire and fibers run
    // meanwhile (modal windows, a semaphore wait). Inside a fiber it would starve every other
    // fiber, so there it aborts: a fiber blocks instead (Scheduler::Block).
    void RunUntil(const std::function<bool()>& done);
    // Something a nested loop may be waiting for has changed (a semaphore was handed to the
    // event thread): the backend looks at its condition again.
    void NotifyWaiters();
    // Runs callback on the event thread at the loop's next pass, after the timers due then.
    void Post(std::function<void()> callback);
    // Runs callback on the event thread once the current clock reaches `when`.
    CallId CallAt(std::chrono::microseconds when, std::function<void()> callback);
    void CancelCall(CallId id);  // harmless when it already ran

    // For backends: runs what is due now (timers in deadline order, posted callbacks, then one
    // round of runnable fibers within fiberBudget). True when it ran anything.
    bool RunDueWork(std::chrono::nanoseconds fiberBudget);
    // 0 when work is due now, the time until the earliest deadline, or nothing at all.
    std::optional<std::chrono::microseconds> TimeToNextWork() const;
    std::optional<std::chrono::microseconds> NextDeadline() const { return deadlines_.Earliest(); }
    // How many RunDueWork calls are on the stack (0: not inside a callback of the loop).
    int DispatchDepth() const { return dispatchDepth_; }
    bool HasPendingError() const { return !pendingErrors_.empty(); }
    void RethrowPendingError();  // the oldest, once; nothing when none

    // Drops posted callbacks, deadlines and pending errors (teardown of a test's loop).
    void Reset();

private:
    EventLoop();
    void Invoke(const std::function<void()>& callback);

    EventLoopBackend* backend_ = nullptr;
    DeadlineQueue deadlines_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::exception_ptr> pendingErrors_;
    int dispatchDepth_ = 0;
};

}  // namespace fw
