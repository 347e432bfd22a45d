/*
 * Gathers redraw requests into one bounding rectangle and makes it at most once per kPeriod. It
 * draws at once when the last redraw is old enough, and otherwise through a single event-loop call
 * at last_ + kPeriod.
 */
#include "jobs/RefreshPacer.h"

#include <algorithm>

#include "framework/runtime/Clock.h"
#include "framework/ui/Window.h"

namespace quillark {

RefreshPacer::~RefreshPacer() {
    if (gathered_ != 0) fw::EventLoop::Instance().CancelCall(gathered_);
}

void RefreshPacer::Refresh(fw::Window& window, int left, int top, int width, int height) {
    // The address alone may match a new window made where an expired one was, so the weak pointer
    // is checked too.
    if (windowAddress_ != &window || window_.expired()) {
        // Another window (a pacer is one window's): its requests start afresh.
        if (gathered_ != 0) fw::EventLoop::Instance().CancelCall(gathered_);
        gathered_ = 0;
        any_ = false;
        drawn_ = false;
        window_ = window.weak_from_this();
        windowAddress_ = &window;
    }
    Gather(left, top, width, height);
    // A call already scheduled will draw the rectangle as it has now grown.
    if (gathered_ != 0) return;  // made with the others when the period is over
    const std::chrono::microseconds now = fw::Clock::Current().Now();
    // For example, with the last redraw at 1.00 s, a request at 1.05 s schedules the call for 1.20
    // s.
    if (!drawn_ || now - last_ >= kPeriod) {
        Flush();
        return;
    }
    gathered_ = fw::EventLoop::Instance().CallAt(last_ + kPeriod, [this] {
        // The id is cleared before flushing, so a request after this call schedules anew.
        gathered_ = 0;
        Flush();
    });
}

void RefreshPacer::Gather(int left, int top, int width, int height) {
    if (!any_) {
        left_ = left;
        top_ = top;
        // Edges are kept rather than sizes, so that joining rectangles is a min or max per side.
        right_ = left + width;
        bottom_ = top + height;
        any_ = true;
        return;
    }
    left_ = std::min(left_, left);
    top_ = std::min(top_, top);
    right_ = std::max(right_, left + width);
    bottom_ = std::max(bottom_, top + height);
}

void RefreshPacer::Flush() {
    // The time is recorded even when nothing was gathered, which keeps the period counting from
    // this call.
    last_ = fw::Clock::Current().Now();
    drawn_ = true;
    if (!any_) return;
    any_ = false;
    if (const std::shared_ptr<fw::Window> window = window_.lock())
        window->RefreshRect(left_, top_, right_ - left_, bottom_ - top_, true);
}

}  // namespace quillark
