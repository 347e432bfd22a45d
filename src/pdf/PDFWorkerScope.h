// The engine's code runs on the event thread, where fw::Yield lets the scheduler switch fibers and
// notice the cancel keys, and, for work done in parallel, on the worker pool's threads, where it
// must not: the scheduler and its fibers belong to the event thread. The engine yields through
// PDFYield, which does nothing on a thread while a PDFWorkerScope lives there. Whatever code runs
// engine code in a pool's range body (the caller's thread runs ranges too) holds one around it.
#pragma once

#include "framework/runtime/Yield.h"

namespace quillark {

class PDFWorkerScope {
public:
    PDFWorkerScope() : outer_(active_) { active_ = true; }
    ~PDFWorkerScope() { active_ = outer_; }
    PDFWorkerScope(const PDFWorkerScope&) = delete;
    PDFWorkerScope& operator=(const PDFWorkerScope&) = delete;

    static bool Active() { return active_; }

private:
    static inline constinit thread_local bool active_ = false;
    bool outer_;
};

inline void PDFYield() {
    if (!PDFWorkerScope::Active()) fw::Yield();
}

}  // namespace quillark
