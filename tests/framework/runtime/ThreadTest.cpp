// Framework threads: Run returns before the thread starts, the thread keeps its object alive,
// its state follows its waits, and its failures reach the event loop.
#include "framework/runtime/Thread.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/Ref.h"
#include "framework/runtime/Semaphore.h"
#include "support/CooperativeTest.h"

namespace {

using namespace std::chrono_literals;

using ThreadTest = quillark::test::CooperativeTest;

// Job is a thread whose run event takes the semaphore, logs, sleeps 100 ms on the scheduler,
// releases, and then either throws or logs "done;". The destroyed flag is held by reference so a
// test can see when the last reference to the job is gone.
class Job : public fw::Thread {
public:
    Job(std::string& log, fw::Semaphore& lock, bool& destroyed) : log_(log), lock_(lock), destroyed_(destroyed) {}
    ~Job() override { destroyed_ = true; }
    bool failing = false;

protected:
    // The release comes before the throw, so even a failing run leaves the semaphore's count where
    // it was, which the exception test checks with Count() == 1.
    void Event_Run() override {
        lock_.Signal();
        log_ += "locked;";
        // This sleep is where the state becomes Sleeping; the tests advance the manual clock by
        // exactly 100 ms to end it.
        fw::Scheduler::Instance().SleepFor(100ms);
        lock_.Release();
        if (failing) throw std::runtime_error("job failed");
        log_ += "done;";
    }

private:
    std::string& log_;
    fw::Semaphore& lock_;
    bool& destroyed_;
};

TEST_F(ThreadTest, RunReturnsAtOnceAndTheThreadKeepsItselfAlive) {
    std::string log;
    fw::Semaphore lock(1);
    bool destroyed = false;
    std::weak_ptr<fw::Thread> watch;
    {
        fw::Ref<Job> job = fw::MakeRef<Job>(log, lock, destroyed);
        watch = job.Shared();
        job->Run();
        log += "returned;";
        EXPECT_EQ(job->State(), fw::Thread::ThreadState::Running);
        EXPECT_TRUE(job->IsRunning());
    }  // nobody refers to the job any more
    // The Ref went out of scope above, yet nothing is destroyed, because the started thread still
    // holds its own reference until its run event ends.
    EXPECT_FALSE(destroyed);
    // "returned;" is logged before "locked;", which shows that Run only queued the thread and the
    // loop started it.
    loop.RunUntilIdle();
    EXPECT_EQ(log, "returned;locked;");
    // lock() is non-null here only because the sleeping thread still keeps its object alive.
    EXPECT_EQ(watch.lock()->State(), fw::Thread::ThreadState::Sleeping);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(log, "returned;locked;done;");
    EXPECT_TRUE(destroyed);
}

TEST_F(ThreadTest, StateIsWaitingWhileBlockedAndNotRunningAfterwards) {
    std::string log;
    // With a count of 0, Signal in the run event blocks, which is what puts the thread in the
    // Waiting state.
    fw::Semaphore lock(0);
    bool destroyed = false;
    fw::Ref<Job> job = fw::MakeRef<Job>(log, lock, destroyed);
    EXPECT_EQ(job->State(), fw::Thread::ThreadState::NotRunning);
    job->Run();
    job->Run();  // already running: nothing more
    loop.RunUntilIdle();
    EXPECT_EQ(job->State(), fw::Thread::ThreadState::Waiting);
    // Release raises the count to 1, so the blocked Signal completes and the thread goes on to its
    // 100 ms sleep.
    lock.Release();
    loop.AdvanceClock(100ms);
    EXPECT_EQ(log, "locked;done;");
    EXPECT_EQ(job->State(), fw::Thread::ThreadState::NotRunning);
    EXPECT_FALSE(job->IsRunning());
    job->Run();  // a finished thread can run again
    loop.AdvanceClock(100ms);
    EXPECT_EQ(log, "locked;done;locked;done;");
}

TEST_F(ThreadTest, ExceptionInRunEventReachesTheEventLoop) {
    std::string log;
    fw::Semaphore lock(1);
    bool destroyed = false;
    fw::Ref<Job> job = fw::MakeRef<Job>(log, lock, destroyed);
    job->failing = true;
    job->Run();
    loop.RunUntilIdle();
    // The exception surfaces from AdvanceClock, the call that resumes the thread after its sleep,
    // and not from Run.
    EXPECT_THROW(loop.AdvanceClock(100ms), std::runtime_error);
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(lock.Count(), 1);
}

}  // namespace
