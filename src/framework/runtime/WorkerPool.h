// Real threads for pure work on the machine's other cores: the program's own code runs on the
// event thread and its fibers, and only work that touches nothing but its own data (no window,
// no fiber, no Yield, no engine object another call may change meanwhile) may be handed here.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {

class WorkerPool {
public:
    // The pool the program shares; its threads start at its first use that needs them.
    static WorkerPool& Shared();

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that work beside the caller (0: the caller does everything).
    unsigned Helpers() const { return limit_; }
    // At most `threads` helpers from now on (tests compare the work done with and without them).
    void LimitHelpers(unsigned threads);

    // Calls body(begin, end) over [0, count) in ranges of at most `grain` indices, on the helpers
    // and the calling thread, and returns when every range is done. Ranges run in any order and
    // at once. The first exception a range throws is thrown here once all are done.
    void ForRanges(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

private:
    struct Batch;
    void Start();
    void Work();
    static void RunRanges(Batch& batch);

    unsigned threads_;
    unsigned limit_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Batch* batch_ = nullptr;
    unsigned long long generation_ = 0;
    unsigned busy_ = 0;
    bool stopping_ = false;
    std::mutex callers_;  // one batch at a time
};

}  // namespace fw
