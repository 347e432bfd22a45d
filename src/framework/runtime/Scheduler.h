// Cooperative threads: stackful fibers that all run on the event thread, so only one piece of
// program code runs at a time and switches happen only at Yield() and at waits. One scheduler per
// process, reached through Scheduler::Instance(); everything here is called on the event thread
// or inside one of its fibers, never from another OS thread.
//
// A fiber leaves the event thread only through Yield() (when its slice is over), YieldNow(),
// Block() and SleepFor(); the event thread resumes fibers in RunFor(), round-robin, each for at
// most one slice. On the event thread itself, Yield() runs the other runnable fibers once a slice
// is over and then calls the event-thread-yield hook (the backend repaints and looks for the
// cancel keys); it never dispatches other events. While a paint is in progress (PaintGuard), no
// yield switches, on either side.
//
// An exception that escapes a fiber's body ends that fiber and is rethrown on the event thread by
// the next RunFor() or RunUntilIdle(). CancelAll() (teardown) resumes each live fiber with a
// private exception thrown from its switch point, so its stack unwinds and its destructors run:
// fiber code must not swallow that exception with catch (...) without rethrowing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/runtime/Yield.h"

namespace fw {

using FiberId = std::uint32_t;  // 0 is the event thread

struct SchedulerOptions {
    std::chrono::milliseconds slice{15};   // the longest a fiber keeps the event thread
    bool ticker = true;                    // a helper thread raises the "check the clock" flag
    int yieldStride = 1024;                // without the ticker: the clock is read every N Yield() calls
    int switchEveryNthYield = 0;           // tests: switch deterministically at every Nth yield (0: off)
    bool switchOnlyWhenBlocked = false;    // tests: Yield() never switches
    std::size_t stackSize = 1u << 20;      // per fiber (mapped lazily, with a guard page)
};

enum class FiberState { Gone, Runnable, Running, Blocked, Sleeping };

class SliceTicker;

class Scheduler {
public:
    static Scheduler& Instance();
    // Replaces the options (tests); only while no fiber is alive.
    void Configure(const SchedulerOptions& options);
    const SchedulerOptions& Options() const { return options_; }

    // Event thread (Spawn also inside a fiber). A new fiber starts no earlier than the next RunFor.
    FiberId Spawn(std::function<void()> body, std::string name = {});
    // Starts the slice ticker (when the options use one). Spawning a fiber does it, and so does
    // installing an event loop: an inline job on the event thread yields before any fiber exists,
    // and its yields must still reach the backend (repaint, cancel keys).
    void StartTimeSlicing();
    // One round: each fiber runnable now is resumed once, while the budget lasts. True: more
    // are runnable.
    bool RunFor(std::chrono::nanoseconds budget);
    void RunUntilIdle();                           // until no fiber is runnable
    // Both hooks belong to EventLoop, which passes them on to its backend (WorkScheduled,
    // EventThreadYield); a backend implements EventLoopBackend rather than setting them.
    void SetRunnableHook(std::function<void()> hook);  // a fiber became runnable (or Wake(0))
    void SetEventThreadYieldHook(std::function<void()> hook);  // see the top of this file
    bool HasRunnable() const { return !runnable_.empty(); }
    bool HasPendingError() const { return !pendingErrors_.empty(); }  // RunFor will rethrow it
    std::size_t LiveCount() const { return fibers_.size(); }
    // Teardown: unwinds every live fiber (their destructors run); fibers spawned meanwhile too.
    void CancelAll();

    // Either side.
    bool InFiber() const { return current_ != nullptr; }
    FiberId Current() const;                       // 0 on the event thread
    FiberState StateOf(FiberId id) const;
    bool IsAlive(FiberId id) const { return StateOf(id) != FiberState::Gone; }
    // Fiber: switch now, stay runnable. Event thread: run the runnable fibers once. Neither while
    // a paint is in progress.
    void YieldNow();
    // Park until Wake(Current()); a Wake that came since the last Block counts. On the event
    // thread it runs a nested event loop until Wake(0). Block may return without a Wake meant for
    // the caller's own wait, so callers loop on their condition.
    void Block();
    void Wake(FiberId id);  // unknown and finished fibers are ignored
    // Blocks the fiber (or runs a nested loop on the event thread) for d on the current clock.
    void SleepFor(std::chrono::milliseconds d);

private:
    struct Fiber;
    friend void detail::SliceCheck();

    Scheduler();
    ~Scheduler();

    void SliceCheck();
    bool SliceIsOver();
    void SliceOver();
    void RunRound(std::chrono::nanoseconds budget);
    void Resume(Fiber& fiber, std::chrono::microseconds now);
    void SwitchToEventThread(Fiber& fiber);
    void Retire(Fiber& fiber);
    void ThrowIfCancelled(Fiber& fiber) const;
    void RethrowPendingError();
    void MakeRunnable(Fiber& fiber);
    bool UsesTicker() const;
    void RaiseFlagForMode();
    int CountdownStart() const;
    Fiber* Find(FiberId id) const;

    SchedulerOptions options_;
    std::unordered_map<FiberId, std::unique_ptr<Fiber>> fibers_;
    std::deque<Fiber*> runnable_;
    Fiber* current_ = nullptr;
    FiberId lastId_ = 0;
    std::chrono::microseconds sliceDeadline_{0};
    bool eventThreadSliceUnstarted_ = false;
    int yieldCountdown_ = 0;  // Yield() calls left in the counting modes
    std::vector<std::exception_ptr> pendingErrors_;
    std::function<void()> runnableHook_;
    std::function<void()> eventThreadYieldHook_;
    bool inEventThreadYield_ = false;
    bool cancelling_ = false;
    std::uint64_t eventThreadWakes_ = 0;   // Wake(0) count, for nested Blocks on the event thread
    bool eventThreadWakePending_ = false;
    bool timeSlicingWanted_ = false;  // a fiber or an event loop exists: the ticker may run
    std::unique_ptr<SliceTicker> ticker_;
    // The event thread's stack, as AddressSanitizer needs it for switches back to it.
    const void* mainStackBottom_ = nullptr;
    std::size_t mainStackSize_ = 0;
};

}  // namespace fw
