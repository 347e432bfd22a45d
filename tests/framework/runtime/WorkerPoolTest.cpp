#include "framework/runtime/WorkerPool.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(WorkerPoolTest, EveryIndexIsVisitedOnceWhateverTheHelpersAndGrain) {
    for (const unsigned helpers : {0u, 1u, 3u}) {
        fw::WorkerPool pool(helpers);
        // Threads started ahead of the first batch (twice: the second start does nothing).
        pool.Prepare();
        pool.Prepare();
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{10'000}}) {
            for (const std::size_t grain : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{20'000}}) {
                std::vector<std::atomic<int>> visits(count);
                pool.ForRanges(count, grain, [&](std::size_t begin, std::size_t end) {
                    EXPECT_LT(begin, end);
                    for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
                });
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(visits[i].load(), 1) << "helpers " << helpers << " count " << count << " grain " << grain;
            }
        }
    }
}

TEST(WorkerPoolTest, AnExceptionOfOneRangeReachesTheCallerAfterTheOthersAreDone) {
    fw::WorkerPool pool(3);
    std::atomic<int> done{0};
    EXPECT_THROW(pool.ForRanges(1000, 10,
                                [&](std::size_t begin, std::size_t) {
                                    if (begin == 500) throw std::runtime_error("range failed");
                                    done.fetch_add(1);
                                }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 99);
    // The pool is usable again.
    std::atomic<std::size_t> sum{0};
    pool.ForRanges(100, 1, [&](std::size_t begin, std::size_t) { sum.fetch_add(begin); });
    EXPECT_EQ(sum.load(), 4950u);
}

TEST(WorkerPoolTest, ALimitOfNoHelpersRunsEveryRangeOnTheCaller) {
    fw::WorkerPool pool(3);
    pool.LimitHelpers(0);
    pool.Prepare();
    const auto caller = std::this_thread::get_id();
    pool.ForRanges(1000, 1, [&](std::size_t, std::size_t) { EXPECT_EQ(std::this_thread::get_id(), caller); });
    pool.LimitHelpers(5);
    EXPECT_EQ(pool.Helpers(), 3u);
}

// A batch started while another runs waits behind it (the helpers go on to it once the first's
// ranges are taken); a third meanwhile is its caller's alone. Whichever is finished first, every
// index is visited once.
TEST(WorkerPoolTest, ABatchMeanwhileWaitsBehindTheRunningOneAndAThirdIsTheCallersAlone) {
    fw::WorkerPool pool(3);
    auto counting = [](std::vector<std::atomic<int>>& visits) {
        return [&visits](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
        };
    };
    for (const bool waitingFinishedFirst : {false, true}) {
        std::vector<std::atomic<int>> first(5000), second(4000), third(300);
        // The running batch holds its helpers until the third is done: were its ranges all taken
        // before, the waiting batch would move up and the third would wait behind it instead.
        std::atomic<bool> open{false};
        fw::WorkerPool::Pending running =
            pool.Start(first.size(), 16, [&first, &open](std::size_t begin, std::size_t end) {
                while (!open.load()) std::this_thread::yield();
                for (std::size_t i = begin; i < end; ++i) first[i].fetch_add(1);
            });
        fw::WorkerPool::Pending waiting = pool.Start(second.size(), 16, counting(second));
        EXPECT_TRUE(running.Started());
        EXPECT_TRUE(waiting.Started());
        const auto caller = std::this_thread::get_id();
        pool.ForRanges(third.size(), 1, [&](std::size_t begin, std::size_t end) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            for (std::size_t i = begin; i < end; ++i) third[i].fetch_add(1);
        });
        open.store(true);
        if (waitingFinishedFirst) waiting.Finish();
        running.Finish();
        waiting.Finish();
        EXPECT_FALSE(running.Started());
        EXPECT_FALSE(waiting.Started());
        for (const auto& visits : first) ASSERT_EQ(visits.load(), 1);
        for (const auto& visits : second) ASSERT_EQ(visits.load(), 1);
        for (const auto& visits : third) ASSERT_EQ(visits.load(), 1);
    }

    // A batch nobody finishes is finished when it goes; its error goes nowhere.
    std::atomic<int> done{0};
    {
        fw::WorkerPool::Pending dropped = pool.Start(100, 1, [&](std::size_t begin, std::size_t) {
            if (begin == 3) throw std::runtime_error("lost");
            done.fetch_add(1);
        });
    }
    EXPECT_EQ(done.load(), 99);
}

}  // namespace
