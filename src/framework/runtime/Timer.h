// The framework's timer: raises its Action event on the event thread, once (Mode 1) or every
// Period milliseconds (Mode 2), on the event loop's clock. Setting Mode or Period starts the
// countdown afresh; a single-shot timer is off again (Mode 0) when it fires. A timer whose window
// has closed is dead: it keeps the values it is given but never fires again.
#pragma once

#include <chrono>
#include <functional>

#include "framework/runtime/EventLoop.h"

namespace fw {

class Timer {
public:
    static constexpr int ModeOff = 0;
    static constexpr int ModeSingle = 1;
    static constexpr int ModeMultiple = 2;

    Timer() = default;
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Mode() const { return mode_; }
    void SetMode(int mode);  // values other than 1 and 2 mean off
    int Period() const { return period_; }
    void SetPeriod(int milliseconds);  // a negative period counts as 0
    // The handler Event_Action calls unless a subclass overrides it.
    void SetAction(std::function<void()> action) { action_ = std::move(action); }

    void MarkDead();
    bool IsDead() const { return dead_; }

protected:
    virtual void Event_Action();

private:
    void Arm(std::chrono::microseconds deadline);
    void Disarm();
    void Restart();
    void Fire();

    int mode_ = ModeOff;
    int period_ = 1000;
    bool dead_ = false;
    std::chrono::microseconds deadline_{0};
    EventLoop::CallId call_ = 0;  // 0: not armed
    std::function<void()> action_;
};

}  // namespace fw
