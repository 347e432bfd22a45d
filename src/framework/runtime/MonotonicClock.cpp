/*
 * Reads std::chrono::steady_clock and truncates its time since epoch to whole microseconds.
 */
#include "framework/runtime/MonotonicClock.h"

namespace fw {

std::chrono::microseconds MonotonicClock::Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace fw
