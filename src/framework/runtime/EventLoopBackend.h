// What a toolkit provides to run the framework's event loop. The loop's own work (timers,
// posted callbacks, fibers) lives in EventLoop; a backend only decides when to run it, around
// its own input and painting: it calls EventLoop::RunDueWork() whenever
// EventLoop::TimeToNextWork() says work is due, and asks again after each call and after each
// WorkScheduled(). The headless backend (tests) and the Qt backend implement this.
//
// The Qt pump in a few lines: a single-shot QTimer whose timeout calls RunDueWork(15 ms) inside a
// try/catch (no exception may cross Qt's frames), then restarts itself after TimeToNextWork()
// (0 ms while fibers are runnable); WorkScheduled() restarts it the same way.
#pragma once

#include <functional>

namespace fw {

class EventLoopBackend {
public:
    virtual ~EventLoopBackend() = default;

    // The application's main loop: runs until Quit(), or until an exception reached the loop
    // (EventLoop::HasPendingError() after a RunDueWork); EventLoop::Run() then rethrows it.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // A nested loop on the event thread (a modal window, a semaphore wait): input, painting and
    // due work go on until done() is true. Never called inside a fiber.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
    // New work came (a timer armed, a callback posted, a fiber made runnable, a wake of the
    // event thread): look at TimeToNextWork() again. May be called from inside a fiber.
    virtual void WorkScheduled() = 0;
    // Yield() on the event thread found its slice over (an inline job runs): repaint what
    // changed and take the cancel keys (Window::UserCancelKey); dispatch no other input.
    virtual void EventThreadYield() {}
};

}  // namespace fw
