// The framework's counting semaphore between cooperative threads. Signal takes one unit, waiting
// while none is free; waiters are served strictly in the order in which they arrived, because a
// unit that is released goes straight to the first waiter. A fiber waits by blocking; the event
// thread (an inline job) waits in a nested event loop, so that timers fire and fibers run, and
// the fiber that holds the unit (perhaps showing a modal window) can finish and release it.
#pragma once

#include <deque>
#include <vector>

namespace fw {

class Semaphore {
public:
    explicit Semaphore(int count = 1);
    // Waiters still queued are left waiting, not woken with a unit that is gone; one handed a unit
    // already keeps it, and does not give it back to the gone semaphore if it is cancelled.
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    bool TrySignal();  // takes a unit only when one is free and nobody waits
    void Release();
    int Count() const { return count_; }  // free units

private:
    struct Waiter;
    int count_;
    std::deque<Waiter*> waiters_;
    // Handed a unit but not yet back from Signal: the destructor must reach them too.
    std::vector<Waiter*> granted_;
};

}  // namespace fw
