// Marks a paint in progress. A paint runs program code (a canvas's Paint, a list's cell paint
// events), and that code may call Yield(). While a paint is in progress no yield switches: on the
// event thread it neither resumes fibers nor calls the backend's yield hook, since a fiber could
// change the very rows being painted and the hook would dispatch input and nested repaints
// halfway through a picture; inside a fiber (a job's RefreshRect paints at once, on the job's
// stack) it does not switch out, which would leave the toolkit's paint half done while the event
// thread goes on. Backends and the model's paint entry points hold one for the length of each
// paint; guards nest.
#pragma once

namespace fw {

class PaintGuard {
public:
    PaintGuard();
    ~PaintGuard();
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;

    // Whether a paint is in progress.
    static bool Active();
};

}  // namespace fw
