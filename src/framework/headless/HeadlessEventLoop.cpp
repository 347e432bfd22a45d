/*
 * Drives the shared EventLoop by hand for tests. The constructor saves the current clock and
 * backend and installs its own, and the destructor restores them after cancelling fibers and
 * dropping work. Every run goes through Step, which runs one slice of due work and rethrows errors
 * only at the outermost level. AdvanceClock jumps the manual clock from deadline to deadline.
 */
#include "framework/headless/HeadlessEventLoop.h"

#include <algorithm>
#include <stdexcept>

#include "framework/runtime/EventLoop.h"
#include "framework/core/FatalError.h"
#include "framework/runtime/Scheduler.h"

namespace fw {

HeadlessEventLoop::HeadlessEventLoop(std::chrono::microseconds start)
    : clock_(start), previousClock_(&fw::Clock::Current()), previousBackend_(EventLoop::Instance().Backend()) {
    fw::Clock::SetCurrent(&clock_);
    EventLoop::Instance().SetBackend(this);
}

HeadlessEventLoop::~HeadlessEventLoop() {
    // Fibers first: their unwinding may still cancel timers and post work.
    Scheduler::Instance().CancelAll();
    EventLoop& loop = EventLoop::Instance();
    // Pending work is dropped before the previous backend returns, so no callback of this test
    // runs under it.
    loop.Reset();
    loop.SetBackend(previousBackend_);
    fw::Clock::SetCurrent(previousClock_);
}

void HeadlessEventLoop::RethrowAtTopLevel() {
    EventLoop& loop = EventLoop::Instance();
    // Inside a callback (depth above 0) the error stays pending, so it does not unwind through the
    // callback's frames.
    if (loop.DispatchDepth() == 0) loop.RethrowPendingError();
}

bool HeadlessEventLoop::Step() {
    if (Scheduler::Instance().InFiber()) FatalError("the headless event loop was run inside a fiber");
    const bool ran = EventLoop::Instance().RunDueWork(Scheduler::Instance().Options().slice);
    RethrowAtTopLevel();
    return ran;
}

void HeadlessEventLoop::RunUntilIdle() {
    while (Step()) {
    }
}

void HeadlessEventLoop::AdvanceClock(std::chrono::microseconds by) {
    // A negative step is treated as 0, so time never goes back.
    const auto target = clock_.Now() + std::max(by, std::chrono::microseconds{0});
    RunUntilIdle();
    EventLoop& loop = EventLoop::Instance();
    // Example: at 0 with timers at 10 and 30, advancing by 25 runs at 10, finds 30 past the
    // target, then stops at 25. The deadline is looked up again each time, so timers armed by
    // callbacks on the way also fire.
    for (auto next = loop.NextDeadline(); next && *next <= target; next = loop.NextDeadline()) {
        clock_.SetTime(*next);
        RunUntilIdle();
    }
    clock_.SetTime(target);
    RunUntilIdle();
}

void HeadlessEventLoop::Run() {
    // Cleared first so that a Quit from an earlier run does not end this one at once.
    quitRequested_ = false;
    while (!quitRequested_ && Step()) {
    }
}

void HeadlessEventLoop::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (Step()) continue;
        if (idleHandler_ && idleHandler_()) continue;
        throw std::logic_error(
            "headless event loop: a nested loop is waiting for something that nothing left to run can bring "
            "(a modal window nobody answers, a semaphore nobody releases, or time that must be advanced)");
    }
}

void HeadlessEventLoop::EventThreadYield() {
    if (yieldHandler_) yieldHandler_();
}

}  // namespace fw
