#include "framework/runtime/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace fw {

struct WorkerPool::Batch {
    std::size_t count = 0;
    std::size_t grain = 1;
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

WorkerPool& WorkerPool::Shared() {
    // One core stays with the caller; more than seven helpers gain little for this program's work.
    static WorkerPool pool(std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1));
    return pool;
}

WorkerPool::WorkerPool(unsigned threads) : threads_(threads), limit_(threads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::LimitHelpers(unsigned threads) {
    std::lock_guard lock(callers_);
    limit_ = std::min(threads, threads_);
}

void WorkerPool::Start() {
    // Threads are started once, all of them: a batch asks for at most limit_ of them.
    if (!workers_.empty() || threads_ == 0) return;
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

void WorkerPool::RunRanges(Batch& batch) {
    for (;;) {
        const std::size_t begin = batch.next.fetch_add(batch.grain);
        if (begin >= batch.count) return;
        const std::size_t end = std::min(batch.count, begin + batch.grain);
        try {
            (*batch.body)(begin, end);
        } catch (...) {
            std::lock_guard lock(batch.errorMutex);
            if (!batch.error) batch.error = std::current_exception();
        }
    }
}

void WorkerPool::Work() {
    unsigned long long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (batch_ && generation_ != seen && busy_ < limit_); });
        if (stopping_) return;
        seen = generation_;
        Batch* batch = batch_;
        ++busy_;
        lock.unlock();
        RunRanges(*batch);
        lock.lock();
        if (--busy_ == 0) done_.notify_all();
    }
}

void WorkerPool::ForRanges(std::size_t count, std::size_t grain,
                           const std::function<void(std::size_t, std::size_t)>& body) {
    if (count == 0) return;
    std::lock_guard caller(callers_);
    Batch batch;
    batch.count = count;
    batch.grain = std::max<std::size_t>(1, grain);
    batch.body = &body;
    const bool helped = limit_ > 0 && count > batch.grain;
    if (helped) {
        std::lock_guard lock(mutex_);
        Start();
        batch_ = &batch;
        ++generation_;
    }
    if (helped) wake_.notify_all();
    RunRanges(batch);
    if (helped) {
        std::unique_lock lock(mutex_);
        // No helper takes this batch once it is withdrawn; those that took it finish their range.
        batch_ = nullptr;
        done_.wait(lock, [&] { return busy_ == 0; });
    }
    if (batch.error) std::rethrow_exception(batch.error);
}

}  // namespace fw
