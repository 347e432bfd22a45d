// Real threads for pure work on the machine's other cores: the program's own code runs on the
// event thread and its fibers, and only work that touches nothing but its own data (no window,
// no fiber, no Yield, no engine object another call may change meanwhile) may be handed here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {

class WorkerPool {
    struct Batch;

public:
    using Body = std::function<void(std::size_t begin, std::size_t end)>;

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
    // Starts the threads now, when a caller knows that work for them comes soon: they get ready
    // meanwhile instead of at the first batch, whose caller would otherwise do most of it alone.
    void Prepare();

    // Ranges handed to the helpers and not finished yet. Finishing (here or when it goes) does
    // what is left on the calling thread and waits for the helpers.
    class Pending {
    public:
        Pending();
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&& other) noexcept;
        ~Pending();
        bool Started() const { return batch_ != nullptr; }
        // The first exception a range threw is thrown here.
        void Finish();

    private:
        friend class WorkerPool;
        WorkerPool* pool_ = nullptr;
        std::unique_ptr<Batch> batch_;
        bool helped_ = false;
    };

    // Hands body(begin, end) over [0, count), in ranges of at most `grain` indices, to the helpers
    // and returns at once; the caller may do other work before it finishes. When another batch
    // has the helpers, this one waits behind it and the helpers go on to it when that one's
    // ranges are all taken (so that they need no waking between batches that follow one another);
    // when one waits already, the whole batch waits for the caller's Finish. Ranges run in any
    // order and at once.
    Pending Start(std::size_t count, std::size_t grain, Body body);
    // Start and Finish at once: the caller works beside the helpers.
    void ForRanges(std::size_t count, std::size_t grain, const Body& body);

private:
    void StartThreads();
    void Work();
    static void RunRanges(Batch& batch);
    void Withdraw(Batch& batch);
    // With the lock held: the waiting batch, if any, becomes the one the helpers take ranges of.
    void PromoteWaiting();

    unsigned threads_;
    unsigned limit_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Batch* batch_ = nullptr;    // the batch the helpers take ranges of
    Batch* waiting_ = nullptr;  // the batch they go on to when that one's ranges are taken
    unsigned long long generation_ = 0;
    unsigned busy_ = 0;  // helpers running ranges, of any batch
    bool stopping_ = false;
};

}  // namespace fw
