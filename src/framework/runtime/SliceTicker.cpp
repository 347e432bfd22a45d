#include "framework/runtime/SliceTicker.h"

namespace fw {

SliceTicker::SliceTicker(std::atomic<bool>& flag, std::chrono::microseconds period)
    : flag_(flag), period_(period), thread_([this] { Loop(); }) {}

SliceTicker::~SliceTicker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        wakeUp_.notify_all();
    }
    thread_.join();
}

void SliceTicker::Consumed() {
    // The consumer took the flag down before looking here, and the ticker announces its wait
    // before it checks the flag under the lock, so one of the two always sees the other.
    if (waitingForConsumer_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        wakeUp_.notify_one();
    }
}

void SliceTicker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (wakeUp_.wait_for(lock, period_, [this] { return stopping_; })) break;
        flag_.store(true);
        waitingForConsumer_.store(true);
        wakeUp_.wait(lock, [this] { return stopping_ || !flag_.load(); });
        waitingForConsumer_.store(false);
    }
}

}  // namespace fw
