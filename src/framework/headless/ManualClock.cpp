/*
 * Keeps the time in one field that only grows: a zero or negative Advance, or a SetTime to an
 * earlier time, leaves it as it was.
 */
#include "framework/headless/ManualClock.h"

namespace fw {

ManualClock::ManualClock(std::chrono::microseconds start) : now_(start) {}

std::chrono::microseconds ManualClock::Now() const { return now_; }

void ManualClock::Advance(std::chrono::microseconds by) {
    if (by.count() > 0) now_ += by;
}

void ManualClock::SetTime(std::chrono::microseconds time) {
    if (time > now_) now_ = time;
}

}  // namespace fw
