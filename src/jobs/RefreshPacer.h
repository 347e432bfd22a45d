// The job's redraws of its window's progress (the bar and the status line), paced: at most one at
// once in each period, the others gathered into one redraw when that period is over. A batch of
// small files then paints a few times a second rather than several times a file, and the last
// state is always shown. One per window, kept from one job to the next.
#pragma once

#include <chrono>
#include <memory>

#include "framework/runtime/EventLoop.h"

namespace fw {
class Window;
}

namespace quillark {

class RefreshPacer {
public:
    static constexpr std::chrono::microseconds kPeriod{200'000};

    RefreshPacer() = default;
    ~RefreshPacer();  // a gathered redraw not made yet is dropped with it
    RefreshPacer(const RefreshPacer&) = delete;
    RefreshPacer& operator=(const RefreshPacer&) = delete;

    // Asks for a redraw of that rectangle of the window's content.
    void Refresh(fw::Window& window, int left, int top, int width, int height);

private:
    void Gather(int left, int top, int width, int height);
    void Flush();

    std::weak_ptr<fw::Window> window_;
    const fw::Window* windowAddress_ = nullptr;  // which window window_ was taken from
    std::chrono::microseconds last_{};
    bool drawn_ = false;                  // a redraw was made at last_
    fw::EventLoop::CallId gathered_ = 0;  // the call that makes the gathered redraw
    bool any_ = false;                    // the rectangle below holds a request
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

}  // namespace quillark
