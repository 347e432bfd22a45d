// The event loop of tests: no display, no real time. It installs itself as the loop's backend
// and its ManualClock as the current clock for its lifetime. Nothing happens until the test
// says so: RunUntilIdle() runs what is due at the clock's time, AdvanceClock() moves time on and
// fires the timers that come due on the way, in order. When it goes, live fibers are cancelled
// (their stacks unwind) and pending work is dropped, so one test cannot leak into the next, and
// the clock and backend that were installed before come back.
#pragma once

#include <chrono>
#include <functional>

#include "framework/runtime/EventLoopBackend.h"
#include "framework/headless/ManualClock.h"

namespace fw {

class HeadlessEventLoop final : public EventLoopBackend {
public:
    explicit HeadlessEventLoop(std::chrono::microseconds start = std::chrono::microseconds{0});
    ~HeadlessEventLoop() override;
    HeadlessEventLoop(const HeadlessEventLoop&) = delete;
    HeadlessEventLoop& operator=(const HeadlessEventLoop&) = delete;

    ManualClock& Clock() { return clock_; }

    // Runs due timers, posted callbacks and runnable fibers until nothing is left at this time.
    // Called outside the loop's callbacks, it rethrows the first exception that reached the loop.
    void RunUntilIdle();
    // Moves the clock on by `by`, stopping at each deadline on the way to run what came due.
    void AdvanceClock(std::chrono::microseconds by);
    // Called when a nested loop (RunUntil) has nothing left to run and its condition is still
    // false: a scripted user answers a modal window, or the test moves the clock. It returns
    // true when it did something; without a handler, or when it returns false, RunUntil throws
    // std::logic_error (in a real program this would wait for ever).
    void SetIdleHandler(std::function<bool()> handler) { idleHandler_ = std::move(handler); }
    // Called at each slice end of Yield() on the event thread, where the real backend repaints
    // and looks for the cancel keys (tests press them here).
    void SetEventThreadYieldHandler(std::function<void()> handler) { yieldHandler_ = std::move(handler); }

    // EventLoopBackend. Run() returns after Quit(), or when nothing is left to run.
    void Run() override;
    void Quit() override { quitRequested_ = true; }
    void RunUntil(const std::function<bool()>& done) override;
    void WorkScheduled() override {}
    void EventThreadYield() override;

private:
    bool Step();  // one pass of due work; rethrows at the outermost level
    void RethrowAtTopLevel();

    ManualClock clock_;
    fw::Clock* previousClock_;
    EventLoopBackend* previousBackend_;
    bool quitRequested_ = false;
    std::function<bool()> idleHandler_;
    std::function<void()> yieldHandler_;
};

}  // namespace fw
