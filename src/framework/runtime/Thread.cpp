/*
 * Starts a Thread's Run event on a scheduler fiber and reports its state by asking the scheduler
 * about that fiber. A fiber_ of 0 means the thread was never started.
 */
#include "framework/runtime/Thread.h"

#include "framework/core/FatalError.h"

namespace fw {

void Thread::Run() {
    if (IsRunning()) return;
    std::shared_ptr<Thread> self = weak_from_this().lock();
    if (!self) FatalError("Thread::Run on an object that no shared pointer owns (create threads with MakeRef)");
    // The lambda owns the shared pointer, so the object stays alive until Event_Run returns.
    fiber_ = Scheduler::Instance().Spawn([self = std::move(self)] { self->Event_Run(); }, "Thread");
}

bool Thread::IsRunning() const { return fiber_ != 0 && Scheduler::Instance().IsAlive(fiber_); }

Thread::ThreadState Thread::State() const {
    if (fiber_ == 0) return ThreadState::NotRunning;
    switch (Scheduler::Instance().StateOf(fiber_)) {
        case FiberState::Gone: return ThreadState::NotRunning;
        case FiberState::Blocked: return ThreadState::Waiting;
        case FiberState::Sleeping: return ThreadState::Sleeping;
        case FiberState::Runnable:
        case FiberState::Running: return ThreadState::Running;
    }
    // Reached only for a fiber state the switch does not list.
    return ThreadState::NotRunning;
}

}  // namespace fw
