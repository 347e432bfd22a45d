/*
 * Runs deadline callbacks, posted callbacks and Scheduler fibers whenever the installed backend
 * calls RunDueWork. Whenever new work arrives, including through the scheduler's hooks, it tells
 * the backend through WorkScheduled. Exceptions from callbacks and fibers are collected rather
 * than propagated, and Run rethrows the oldest once the backend returns.
 */
#include "framework/runtime/EventLoop.h"

#include <algorithm>

#include "framework/runtime/Clock.h"
#include "framework/runtime/EventLoopBackend.h"
#include "framework/core/FatalError.h"
#include "framework/runtime/Scheduler.h"

namespace fw {

EventLoop& EventLoop::Instance() {
    // Never destroyed, like the Scheduler it drives.
    static EventLoop* const instance = new EventLoop;
    return *instance;
}

EventLoop::EventLoop() {
    Scheduler& scheduler = Scheduler::Instance();
    // Both hooks check backend_ on every call, so they do nothing while no backend is installed.
    scheduler.SetRunnableHook([this] {
        if (backend_) backend_->WorkScheduled();
    });
    scheduler.SetEventThreadYieldHook([this] {
        if (backend_) backend_->EventThreadYield();
    });
}

void EventLoop::SetBackend(EventLoopBackend* backend) {
    backend_ = backend;
    // Time slicing starts only once a backend is there to pump the fibers.
    if (backend_) Scheduler::Instance().StartTimeSlicing();
}

void EventLoop::Run() {
    if (!backend_) FatalError("EventLoop::Run without a backend");
    if (Scheduler::Instance().InFiber()) FatalError("EventLoop::Run called inside a fiber");
    backend_->Run();
    RethrowPendingError();
}

void EventLoop::Quit() {
    if (backend_) backend_->Quit();
}

void EventLoop::RunUntil(const std::function<bool()>& done) {
    if (Scheduler::Instance().InFiber())
        FatalError("a nested event loop inside a fiber starves every other fiber; block the fiber instead");
    if (!backend_) FatalError("EventLoop::RunUntil without a backend");
    backend_->RunUntil(done);
}

void EventLoop::NotifyWaiters() {
    if (backend_) backend_->WorkScheduled();
}

void EventLoop::Post(std::function<void()> callback) {
    posted_.push_back(std::move(callback));
    if (backend_) backend_->WorkScheduled();
}

EventLoop::CallId EventLoop::CallAt(std::chrono::microseconds when, std::function<void()> callback) {
    const CallId id = deadlines_.Add(when, std::move(callback));
    if (backend_) backend_->WorkScheduled();
    return id;
}

void EventLoop::CancelCall(CallId id) { deadlines_.Remove(id); }

void EventLoop::Invoke(const std::function<void()>& callback) {
    try {
        callback();
    } catch (...) {
        // The exception is kept for RethrowPendingError, so it never unwinds through the backend's
        // frames.
        pendingErrors_.push_back(std::current_exception());
    }
}

bool EventLoop::RunDueWork(std::chrono::nanoseconds fiberBudget) {
    Scheduler& scheduler = Scheduler::Instance();
    if (scheduler.InFiber()) FatalError("the event loop was run inside a fiber");
    ++dispatchDepth_;
    // The guard restores the depth on every way out of this function.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{dispatchDepth_};

    bool ran = false;
    // Callbacks are taken one at a time, so that a nested loop started by one of them (a modal
    // window) goes on with the rest.
    const auto now = Clock::Current().Now();
    // Snapshot taken before anything runs, so a callback that re-arms itself for now waits for the
    // next pass instead of looping here.
    const DeadlineQueue::EntryId addedBefore = deadlines_.NextId();
    while (std::function<void()> callback = deadlines_.TakeDue(now, addedBefore)) {
        ran = true;
        Invoke(callback);
    }
    // Only the callbacks present at entry run, and later posts wait for the next pass; the empty()
    // check covers a nested loop that already drained the queue.
    for (std::size_t count = posted_.size(); count > 0 && !posted_.empty(); --count) {
        std::function<void()> callback = std::move(posted_.front());
        posted_.pop_front();
        ran = true;
        Invoke(callback);
    }
    // A pending scheduler error also enters RunFor, and whatever it throws is kept like a
    // callback's exception.
    if (scheduler.HasRunnable() || scheduler.HasPendingError()) {
        ran = true;
        try {
            scheduler.RunFor(fiberBudget);
        } catch (...) {
            pendingErrors_.push_back(std::current_exception());
        }
    }
    return ran;
}

std::optional<std::chrono::microseconds> EventLoop::TimeToNextWork() const {
    if (!posted_.empty() || Scheduler::Instance().HasRunnable()) return std::chrono::microseconds{0};
    const auto earliest = deadlines_.Earliest();
    if (!earliest) return std::nullopt;
    // A deadline already past gives 0, never a negative wait.
    return std::max(*earliest - Clock::Current().Now(), std::chrono::microseconds{0});
}

void EventLoop::RethrowPendingError() {
    if (pendingErrors_.empty()) return;
    // Oldest first; the remaining errors stay for later calls.
    const std::exception_ptr error = pendingErrors_.front();
    pendingErrors_.erase(pendingErrors_.begin());
    std::rethrow_exception(error);
}

void EventLoop::Reset() {
    posted_.clear();
    deadlines_.Clear();
    pendingErrors_.clear();
}

}  // namespace fw
