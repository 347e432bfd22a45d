// A clock for tests: time stands still until the test moves it, so timers and time slices are
// reproducible.
#pragma once

#include "framework/runtime/Clock.h"

namespace fw {

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::microseconds start = std::chrono::microseconds{0});

    std::chrono::microseconds Now() const override;
    void Advance(std::chrono::microseconds by);  // a negative step is ignored
    void SetTime(std::chrono::microseconds time);  // never moves backwards

private:
    std::chrono::microseconds now_;
};

}  // namespace fw
