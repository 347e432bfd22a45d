// Cooperative threads: stackful fibers that all run on the event thread, so only one piece of
// program code runs at a time and switches happen only at Yield() and at waits. One scheduler per
// process, reached through Scheduler::Instance(); event thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace fw {

class Clock;

using FiberId = std::uint32_t;

struct SchedulerOptions {
    std::chrono::milliseconds slice{15};   // the longest a fiber keeps the event thread
    bool ticker = true;                    // a helper thread raises the "check the clock" flag
    int yieldStride = 1024;                // ...and the clock is read every N Yield() calls anyway
    int switchEveryNthYield = 0;           // tests: switch deterministically at every Nth yield (0: off)
    bool switchOnlyWhenBlocked = false;    // tests: Yield() never switches
    std::size_t stackSize = 1u << 20;      // per fiber (mapped lazily, with a guard page)
};

class Scheduler {
public:
    static Scheduler& Instance();
    // Replaces the options (tests); only while no fiber is alive.
    void Configure(const SchedulerOptions& options);

    // Event thread.
    FiberId Spawn(std::function<void()> body, std::string name = {});
    bool RunFor(std::chrono::nanoseconds budget);  // resumes runnable fibers; true: more are runnable
    void RunUntilIdle();                           // until no fiber is runnable
    void SetRunnableHook(std::function<void()> hook);  // the backend restarts its pump
    bool HasRunnable() const;
    std::size_t LiveCount() const;

    // Fiber side (Yield and Block also work on the event thread; see the .cpp).
    bool InFiber() const;
    FiberId Current() const;                       // 0 on the event thread
    void YieldNow();
    void Block();                                  // park until Wake(Current()); an earlier Wake counts
    void Wake(FiberId id);
};

}  // namespace fw
