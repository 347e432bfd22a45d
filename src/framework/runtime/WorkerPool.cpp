#include "framework/runtime/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace fw {

struct WorkerPool::Batch {
    std::size_t count = 0;
    std::size_t grain = 1;
    Body body;
    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
    unsigned helpers = 0;  // helpers running its ranges (under the pool's lock)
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
    std::lock_guard lock(mutex_);
    limit_ = std::min(threads, threads_);
}

void WorkerPool::Prepare() {
    std::lock_guard lock(mutex_);
    if (limit_ > 0) StartThreads();
}

void WorkerPool::StartThreads() {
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
            batch.body(begin, end);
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
        ++batch->helpers;
        lock.unlock();
        RunRanges(*batch);
        lock.lock();
        --busy_;
        if (--batch->helpers == 0) done_.notify_all();
        // Its ranges are all taken: the batch waiting behind it is next, without a wake for the
        // helpers that are still about.
        if (batch_ == batch && waiting_) {
            PromoteWaiting();
            wake_.notify_all();
        }
    }
}

void WorkerPool::PromoteWaiting() {
    batch_ = waiting_;
    waiting_ = nullptr;
    ++generation_;
}

WorkerPool::Pending WorkerPool::Start(std::size_t count, std::size_t grain, Body body) {
    Pending pending;
    pending.pool_ = this;
    pending.batch_ = std::make_unique<Batch>();
    Batch& batch = *pending.batch_;
    batch.count = count;
    batch.grain = std::max<std::size_t>(1, grain);
    batch.body = std::move(body);
    bool wake = false;
    if (count > batch.grain) {
        std::lock_guard lock(mutex_);
        // One batch has the helpers at a time and one waits behind it; a third (another caller
        // meanwhile) is done by its caller alone. No caller waits for a batch it cannot see the
        // end of: a caller finishing a waiting batch runs its ranges itself.
        if (limit_ > 0 && batch_ == nullptr) {
            StartThreads();
            batch_ = &batch;
            ++generation_;
            pending.helped_ = true;
            wake = true;
        } else if (limit_ > 0 && waiting_ == nullptr) {
            waiting_ = &batch;
            pending.helped_ = true;
        }
    }
    if (wake) wake_.notify_all();
    return pending;
}

void WorkerPool::Withdraw(Batch& batch) {
    std::unique_lock lock(mutex_);
    // No helper takes this batch once it is withdrawn; those that took it finish their range.
    if (waiting_ == &batch) waiting_ = nullptr;
    if (batch_ == &batch) {
        batch_ = nullptr;
        if (waiting_) {
            PromoteWaiting();
            wake_.notify_all();
        }
    }
    done_.wait(lock, [&] { return batch.helpers == 0; });
}

void WorkerPool::ForRanges(std::size_t count, std::size_t grain, const Body& body) {
    if (count == 0) return;
    Pending pending = Start(count, grain, body);
    pending.Finish();
}

WorkerPool::Pending::Pending() = default;

WorkerPool::Pending::Pending(Pending&& other) noexcept
    : pool_(other.pool_), batch_(std::move(other.batch_)), helped_(std::exchange(other.helped_, false)) {}

WorkerPool::Pending& WorkerPool::Pending::operator=(Pending&& other) noexcept {
    if (this != &other) {
        if (batch_) {
            try {
                Finish();
            } catch (...) {
                // A batch replaced unfinished has nobody to report to.
            }
        }
        pool_ = other.pool_;
        batch_ = std::move(other.batch_);
        helped_ = other.helped_;
        other.helped_ = false;
    }
    return *this;
}

WorkerPool::Pending::~Pending() {
    if (!batch_) return;
    try {
        Finish();
    } catch (...) {
        // Finished unasked: its error has nobody to go to.
    }
}

void WorkerPool::Pending::Finish() {
    if (!batch_) return;
    const std::unique_ptr<Batch> batch = std::move(batch_);
    RunRanges(*batch);
    if (helped_) {
        pool_->Withdraw(*batch);
        helped_ = false;
    }
    if (batch->error) std::rethrow_exception(batch->error);
}

}  // namespace fw
