// The real clock: the system's monotonic clock (time since boot), unaffected by changes of the
// wall-clock time.
#pragma once

#include "framework/runtime/Clock.h"

namespace fw {

class MonotonicClock final : public Clock {
public:
    std::chrono::microseconds Now() const override;
};

}  // namespace fw
