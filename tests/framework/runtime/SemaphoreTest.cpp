// The job lock: waiters served in arrival order, waits that keep the rest of the program going,
// and a lock that is never lost when its holder or a waiter dies.
#include "framework/runtime/Semaphore.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/Timer.h"
#include "framework/runtime/Yield.h"
#include "support/CooperativeTest.h"

namespace {

using namespace std::chrono_literals;
using quillark::test::DeterministicOptions;

class SemaphoreTest : public quillark::test::CooperativeTest {
protected:
    // Holds the semaphore until released by the test, the way a job holds its window's lock.
    fw::FiberId SpawnHolder(fw::Semaphore& semaphore, bool& release) {
        return scheduler.Spawn([&] {
            semaphore.Signal();
            while (!release) scheduler.Block();
            semaphore.Release();
        });
    }
};

// Releases on every way out, as the job's end sequence does.
struct Held {
    fw::Semaphore& semaphore;
    explicit Held(fw::Semaphore& s) : semaphore(s) { semaphore.Signal(); }
    ~Held() { semaphore.Release(); }
};

TEST_F(SemaphoreTest, WaitersAreServedInArrivalOrder) {
    scheduler.Configure(DeterministicOptions(1));  // switches everywhere, to tempt any barging
    fw::Semaphore lock(1);
    bool release = false;
    const fw::FiberId holder = SpawnHolder(lock, release);
    loop.RunUntilIdle();
    std::string order;
    for (const char name : {'1', '2', '3', '4', '5'}) {
        scheduler.Spawn([&, name] {
            Held held(lock);
            order += name;
            fw::Yield();
            fw::Yield();
        });
    }
    loop.RunUntilIdle();
    EXPECT_FALSE(lock.TrySignal()) << "a newcomer took the lock ahead of the queue";
    release = true;
    scheduler.Wake(holder);
    // A late arrival after the release queues behind those already waiting.
    scheduler.Spawn([&] {
        Held held(lock);
        order += 'L';
    });
    loop.RunUntilIdle();
    EXPECT_EQ(order, "12345L");
    EXPECT_EQ(lock.Count(), 1);
}

TEST_F(SemaphoreTest, CountOfTwoLetsTwoInAtOnce) {
    fw::Semaphore pool(2);
    int inside = 0;
    int most = 0;
    for (int i = 0; i < 5; ++i) {
        scheduler.Spawn([&] {
            Held held(pool);
            most = std::max(most, ++inside);
            scheduler.SleepFor(10ms);
            --inside;
        });
    }
    loop.RunUntilIdle();
    EXPECT_EQ(inside, 2);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(most, 2);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

TEST_F(SemaphoreTest, BlockedWaiterDoesNotStopTimersOrOtherFibers) {
    fw::Semaphore lock(1);
    bool release = false;
    SpawnHolder(lock, release);
    bool waiterIn = false;
    scheduler.Spawn([&] {
        Held held(lock);
        waiterIn = true;
    });
    int ticks = 0;
    fw::Timer timer;
    timer.SetAction([&] { ++ticks; });
    timer.SetPeriod(100);
    timer.SetMode(fw::Timer::ModeMultiple);
    int otherSteps = 0;
    scheduler.Spawn([&] {
        for (int i = 0; i < 3; ++i, scheduler.YieldNow()) ++otherSteps;
    });
    loop.AdvanceClock(350ms);
    EXPECT_FALSE(waiterIn);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(otherSteps, 3);
    scheduler.CancelAll();
}

TEST_F(SemaphoreTest, HolderThatFailsReleasesThroughItsCleanup) {
    fw::Semaphore lock(1);
    bool waiterIn = false;
    scheduler.Spawn([&] {
        Held held(lock);
        scheduler.YieldNow();
        throw std::runtime_error("step failed");
    });
    scheduler.Spawn([&] {
        Held held(lock);
        waiterIn = true;
    });
    EXPECT_THROW(loop.RunUntilIdle(), std::runtime_error);
    loop.RunUntilIdle();
    EXPECT_TRUE(waiterIn);
    EXPECT_EQ(lock.Count(), 1);
}

TEST_F(SemaphoreTest, EventThreadWaitsWhileAFiberHoldsTheLockAndAsks) {
    // A threaded job holds the lock and waits for an answer (a modal question) that a timer
    // brings; an inline job on the event thread wants the lock meanwhile. The event thread's
    // wait must keep the loop going, or the two would deadlock.
    fw::Semaphore lock(1);
    bool answered = false;
    std::string log;
    const fw::FiberId job = scheduler.Spawn([&] {
        Held held(lock);
        log += "asks;";
        while (!answered) scheduler.Block();
        log += "answered;";
    });
    loop.RunUntilIdle();
    fw::Timer answer;
    answer.SetAction([&] {
        answered = true;
        scheduler.Wake(job);
    });
    answer.SetPeriod(500);
    answer.SetMode(fw::Timer::ModeSingle);
    loop.SetIdleHandler([&] {
        loop.AdvanceClock(100ms);  // time passes while the user thinks
        return true;
    });
    lock.Signal();
    log += "inline job;";
    lock.Release();
    EXPECT_EQ(log, "asks;answered;inline job;");
    EXPECT_EQ(loop.Clock().Now(), 500ms);
    EXPECT_EQ(lock.Count(), 1);
}

TEST_F(SemaphoreTest, StuckEventThreadWaitLeavesTheQueue) {
    fw::Semaphore lock(1);
    bool release = false;
    const fw::FiberId holder = SpawnHolder(lock, release);
    loop.RunUntilIdle();
    EXPECT_THROW(lock.Signal(), std::logic_error);  // nothing will ever release it
    release = true;
    scheduler.Wake(holder);
    loop.RunUntilIdle();
    EXPECT_EQ(lock.Count(), 1) << "the unit went to a waiter that had left";
}

TEST_F(SemaphoreTest, TeardownLosesNoUnit) {
    // The holder releases as it unwinds and hands the unit to a waiter that is itself being
    // cancelled; that waiter must pass it on.
    fw::Semaphore lock(1);
    scheduler.Spawn([&] {
        Held held(lock);
        scheduler.Block();
    });
    scheduler.Spawn([&] {
        Held held(lock);
        scheduler.Block();
    });
    scheduler.Spawn([&] { lock.Signal(); });
    loop.RunUntilIdle();
    scheduler.CancelAll();
    EXPECT_EQ(lock.Count(), 1);
}

TEST_F(SemaphoreTest, WaiterOutlivingItsSemaphoreIsSafe) {
    auto lock = std::make_unique<fw::Semaphore>(0);
    scheduler.Spawn([&lock] { lock->Signal(); });
    loop.RunUntilIdle();
    lock.reset();
    scheduler.CancelAll();  // the waiter unwinds without touching the gone semaphore
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

TEST_F(SemaphoreTest, UnitHandedToAWaiterIsNotGivenBackToItsGoneSemaphore) {
    // The unit reaches the waiter, the semaphore goes before the waiter has run, and then the
    // waiter is cancelled: passing the unit on must not touch the gone semaphore.
    auto lock = std::make_unique<fw::Semaphore>(0);
    fw::Semaphore* const raw = lock.get();
    scheduler.Spawn([raw] { raw->Signal(); });
    loop.RunUntilIdle();
    lock->Release();
    lock.reset();
    scheduler.CancelAll();
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

}  // namespace
