/*
 * Keeps the process-wide clock in an atomic pointer and falls back to a real monotonic clock when
 * none is installed; Ticks and Microseconds both read it.
 */
#include "framework/runtime/Clock.h"

#include <atomic>

#include "framework/runtime/MonotonicClock.h"

namespace fw {

namespace {
std::atomic<Clock*> installedClock{nullptr};
}

Clock& Clock::Current() {
    if (Clock* clock = installedClock.load(std::memory_order_acquire)) return *clock;
    static MonotonicClock realClock;  // trivially destructible: safe to use during exit
    return realClock;
}

void Clock::SetCurrent(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

// Multiplies before dividing so that fractions survive until the end; for example, 1,500,000 µs ×
// 60 / 1,000,000 = 90 ticks.
std::int64_t Ticks() { return Clock::Current().Now().count() * 60 / 1'000'000; }

std::int64_t Microseconds() { return Clock::Current().Now().count(); }

}  // namespace fw
