// The check every loop of the program makes: Yield() gives the cooperative scheduler a chance to
// switch threads. (The cancel keys are the job window's: Window::TakeCancelKeyPress.)
//
// When no switch is due, Yield() is one load of a flag and a branch: never a clock read, and no
// counter in memory either, whose decrement on every call would chain each call to the previous
// one (several cycles a call in a tight loop). The ticker thread raises the flag about once a
// millisecond so that the next Yield() looks at the clock; in the modes that count calls (tests,
// or no ticker) the flag stays up and the scheduler counts them itself.
#pragma once

#include <atomic>

namespace fw {

namespace detail {
extern std::atomic<bool> sliceTick;         // up: the next Yield() asks the scheduler
void SliceCheck();                          // decides whether to switch; may take the flag down
}  // namespace detail

inline void Yield() {
    if (detail::sliceTick.load(std::memory_order_relaxed)) detail::SliceCheck();
}

}  // namespace fw
