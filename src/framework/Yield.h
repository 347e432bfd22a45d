// The two checks every loop of the program makes: Yield() gives the cooperative scheduler a chance
// to switch threads (a countdown and a flag when no switch is due, never a clock read per call),
// and UserCancelled() tells whether the user pressed the cancel keys (a latched flag).
#pragma once

#include <atomic>

namespace fw {

namespace detail {
extern int yieldCountdown;                  // calls left before the clock is looked at
extern std::atomic<bool> sliceTick;         // raised by the ticker when a slice may be over
extern std::atomic<bool> userCancelled;
void SliceCheck();                          // decides whether to switch; resets the countdown
}  // namespace detail

inline void Yield() {
    if (--detail::yieldCountdown <= 0 || detail::sliceTick.load(std::memory_order_relaxed))
        detail::SliceCheck();
}

inline bool UserCancelled() { return detail::userCancelled.load(std::memory_order_relaxed); }
inline void SetUserCancelled(bool pressed) {
    detail::userCancelled.store(pressed, std::memory_order_relaxed);
}

}  // namespace fw
