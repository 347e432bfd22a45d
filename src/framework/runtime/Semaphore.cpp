/*
 * Signal takes a free unit through TrySignal, or else queues a Waiter that lives on the caller's
 * stack and waits until Release marks it granted. A fiber waits by blocking; the event thread
 * waits in a nested loop. Release moves the first waiter from waiters_ to granted_ and wakes it.
 * The Leave guard in Signal removes the waiter from whichever list holds it.
 */
#include "framework/runtime/Semaphore.h"

#include <algorithm>
#include <exception>

#include "framework/runtime/EventLoop.h"
#include "framework/runtime/Scheduler.h"

namespace fw {

struct Semaphore::Waiter {
    Semaphore* semaphore;
    FiberId id;
    bool granted = false;
};

Semaphore::Semaphore(int count) : count_(count) {}

Semaphore::~Semaphore() {
    // With the back pointer nulled, each waiter's Leave guard skips the destroyed lists.
    for (Waiter* waiter : waiters_) waiter->semaphore = nullptr;
    for (Waiter* waiter : granted_) waiter->semaphore = nullptr;
}

bool Semaphore::TrySignal() {
    // Refuses while anyone waits, even with a free unit, so a newcomer cannot overtake the queue.
    if (count_ <= 0 || !waiters_.empty()) return false;
    --count_;
    return true;
}

void Semaphore::Signal() {
    if (TrySignal()) return;
    Scheduler& scheduler = Scheduler::Instance();
    Waiter waiter{this, scheduler.Current()};
    waiters_.push_back(&waiter);
    // A waiter that leaves by an exception (its fiber cancelled, a test's loop stuck) leaves the
    // queue, and passes on a unit that was already handed to it.
    struct Leave {
        Waiter& waiter;
        int exceptionsAtEntry = std::uncaught_exceptions();
        ~Leave() {
            Semaphore* semaphore = waiter.semaphore;
            if (!semaphore) return;
            if (waiter.granted) {
                auto& granted = semaphore->granted_;
                granted.erase(std::remove(granted.begin(), granted.end(), &waiter), granted.end());
                // Only unwinding that began inside Signal passes the granted unit on; a normal
                // return keeps it.
                if (std::uncaught_exceptions() > exceptionsAtEntry) semaphore->Release();
                return;
            }
            auto& queue = semaphore->waiters_;
            queue.erase(std::remove(queue.begin(), queue.end(), &waiter), queue.end());
        }
    } leave{waiter};
    if (scheduler.InFiber()) {
        while (!waiter.granted) scheduler.Block();
    } else {
        EventLoop::Instance().RunUntil([&waiter] { return waiter.granted; });
    }
}

void Semaphore::Release() {
    if (waiters_.empty()) {
        ++count_;
        return;
    }
    Waiter* first = waiters_.front();
    waiters_.pop_front();
    first->granted = true;
    granted_.push_back(first);
    // Id 0 is the event thread, which waits in RunUntil rather than in Block.
    if (first->id != 0)
        Scheduler::Instance().Wake(first->id);
    else
        EventLoop::Instance().NotifyWaiters();  // its nested loop waits for `granted`
}

}  // namespace fw
