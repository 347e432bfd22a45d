// The helper thread behind the time-sliced Yield(): about once a millisecond it raises a flag
// that makes the next Yield() look at the clock, so that Yield() itself never reads it. Once
// raised, the flag stays up until a Yield() takes it; meanwhile the ticker sleeps, so an idle
// program is not woken a thousand times a second.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fw {

class SliceTicker {
public:
    SliceTicker(std::atomic<bool>& flag, std::chrono::microseconds period);
    ~SliceTicker();  // stops the thread and waits for it
    SliceTicker(const SliceTicker&) = delete;
    SliceTicker& operator=(const SliceTicker&) = delete;

    // The flag was taken down (by the thread that reads it): the ticker may raise it again.
    void Consumed();

private:
    void Loop();

    std::atomic<bool>& flag_;
    const std::chrono::microseconds period_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool stopping_ = false;                    // under mutex_
    std::atomic<bool> waitingForConsumer_{false};
    std::thread thread_;
};

}  // namespace fw
