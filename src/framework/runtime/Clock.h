// The monotonic clock that timers, time slices, Ticks() and Microseconds() read. One clock is
// current for the whole process: the real one, or a manual one that tests advance by hand.
#pragma once

#include <chrono>
#include <cstdint>

namespace fw {

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary fixed origin; never goes backwards.
    virtual std::chrono::microseconds Now() const = 0;

    static Clock& Current();
    // Not owned; nullptr restores the real monotonic clock. Event thread, while nothing waits on
    // a deadline of the old clock.
    static void SetCurrent(Clock* clock);
};

// The framework's tick counter: sixtieths of a second on the current clock.
std::int64_t Ticks();
// The framework's microsecond counter on the current clock, as a whole number.
std::int64_t Microseconds();

}  // namespace fw
