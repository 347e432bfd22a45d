#include "framework/runtime/Timer.h"

#include <algorithm>

#include "framework/runtime/Clock.h"

namespace fw {

Timer::~Timer() { Disarm(); }

void Timer::SetMode(int mode) {
    mode_ = (mode == ModeSingle || mode == ModeMultiple) ? mode : ModeOff;
    Restart();
}

void Timer::SetPeriod(int milliseconds) {
    period_ = std::max(milliseconds, 0);
    Restart();
}

void Timer::MarkDead() {
    dead_ = true;
    Disarm();
}

void Timer::Restart() {
    Disarm();
    if (mode_ != ModeOff && !dead_) Arm(Clock::Current().Now() + std::chrono::milliseconds(period_));
}

void Timer::Arm(std::chrono::microseconds deadline) {
    deadline_ = deadline;
    call_ = EventLoop::Instance().CallAt(deadline, [this] { Fire(); });
}

void Timer::Disarm() {
    if (call_ != 0) EventLoop::Instance().CancelCall(call_);
    call_ = 0;
}

void Timer::Fire() {
    call_ = 0;
    if (mode_ == ModeSingle) {
        mode_ = ModeOff;
    } else if (mode_ == ModeMultiple) {
        // Keep the rhythm of the deadlines, but after a long stall fire once, not a burst. A
        // repeating period of 0 still waits a millisecond, or the loop would never be idle.
        const auto period = std::max<std::chrono::microseconds>(std::chrono::milliseconds(period_),
                                                                std::chrono::milliseconds(1));
        const auto now = Clock::Current().Now();
        auto next = deadline_ + period;
        if (next <= now) next = now + period;
        Arm(next);
    }
    // Last: the action may set Mode, or close the window and destroy this timer.
    Event_Action();
}

void Timer::Event_Action() {
    // A copy: the action may destroy this timer, and with it the stored function.
    if (const std::function<void()> action = action_) action();
}

}  // namespace fw
