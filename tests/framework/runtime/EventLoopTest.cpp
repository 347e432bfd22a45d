// The event loop over the headless backend: posted work, nested loops (modal windows) in which
// timers fire and fibers run, exceptions kept for the outermost loop, and the clocks.
#include "framework/runtime/EventLoop.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "framework/runtime/Clock.h"
#include "framework/runtime/Timer.h"
#include "support/CooperativeTest.h"

namespace {

using namespace std::chrono_literals;

using EventLoopTest = quillark::test::CooperativeTest;

// Shorthand for the process-wide loop; the headless extras such as the manual clock and the idle
// handler are reached through the fixture's `loop`.
fw::EventLoop& Loop() { return fw::EventLoop::Instance(); }

// A pass runs only the work that was queued before it began. "a" and "b" run, but "c", posted from
// inside "a", waits, so the log reads "ab" after one pass and "abc" only after RunUntilIdle. A
// pass over an empty queue returns false.
TEST_F(EventLoopTest, PostedWorkRunsInOrderAndRepostsWaitForTheNextPass) {
    std::string log;
    Loop().Post([&] {
        log += "a";
        Loop().Post([&] { log += "c"; });
    });
    Loop().Post([&] { log += "b"; });
    // Post only queues the work; nothing runs until a pass is taken.
    EXPECT_EQ(log, "");
    EXPECT_TRUE(Loop().RunDueWork(15ms));
    EXPECT_EQ(log, "ab");
    loop.RunUntilIdle();
    EXPECT_EQ(log, "abc");
    EXPECT_FALSE(Loop().RunDueWork(15ms));
}

// The result is the wait until the earliest timer or runnable fiber, and it is empty when there is
// neither. A 250 ms single timer gives 250 ms, and 150 ms once 100 ms have passed; a runnable
// fiber brings it to zero.
TEST_F(EventLoopTest, TimeToNextWorkTellsTheBackendWhenToCome) {
    EXPECT_FALSE(Loop().TimeToNextWork().has_value());
    fw::Timer timer;
    timer.SetPeriod(250);
    timer.SetMode(fw::Timer::ModeSingle);
    EXPECT_EQ(Loop().TimeToNextWork(), std::chrono::microseconds(250ms));
    loop.Clock().Advance(100ms);
    EXPECT_EQ(Loop().TimeToNextWork(), std::chrono::microseconds(150ms));
    scheduler.Spawn([] {});
    EXPECT_EQ(Loop().TimeToNextWork(), std::chrono::microseconds(0));
    // This lets the empty fiber end, so only the timer, due at 250 ms, is left.
    loop.RunUntilIdle();
    loop.Clock().Advance(1s);  // overdue: due now, not negative
    EXPECT_EQ(Loop().TimeToNextWork(), std::chrono::microseconds(0));
}

// Trace: the opener fires at 100 ms and arms the answer for 2000 ms later, that is, 2100 ms.
// Inside the nested loop the poll fires at 1000 and 2000 ms, and the job steps at 0, 500 and 1000
// ms, all before closedAt is read.
TEST_F(EventLoopTest, ModalLoopFromATimerLetsOtherTimersAndFibersRun) {
    // Timer A's action shows a modal window (a nested loop) that the user answers 2 s later;
    // meanwhile another window's polling timer keeps firing and a job keeps running.
    fw::Timer poll;
    int polls = 0;
    poll.SetAction([&] { ++polls; });
    poll.SetPeriod(1000);
    poll.SetMode(fw::Timer::ModeMultiple);
    int jobSteps = 0;
    scheduler.Spawn([&] {
        for (int i = 0; i < 3; ++i) {
            ++jobSteps;
            scheduler.SleepFor(500ms);
        }
    });
    bool answered = false;
    fw::Timer answer;
    answer.SetAction([&] { answered = true; });
    fw::Timer opener;
    std::chrono::microseconds closedAt{0};
    opener.SetAction([&] {
        answer.SetPeriod(2000);
        answer.SetMode(fw::Timer::ModeSingle);
        // This nested loop returns only once the answer timer has set `answered`; until then only
        // the idle handler moves the clock.
        Loop().RunUntil([&] { return answered; });
        closedAt = fw::Clock::Current().Now();
    });
    opener.SetPeriod(100);
    opener.SetMode(fw::Timer::ModeSingle);
    // Each time the loop runs out of due work, 50 ms pass; returning true lets it keep waiting.
    loop.SetIdleHandler([&] {
        loop.AdvanceClock(50ms);
        return true;
    });
    // The outer advance only reaches 100 ms, enough to fire the opener; all later time passes
    // inside the nested loop.
    loop.AdvanceClock(100ms);
    EXPECT_EQ(closedAt, std::chrono::microseconds(2100ms));
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(jobSteps, 3);
}

// The first fiber throws while the posted work sits in its own RunUntil. That loop goes on until
// the second fiber sets `done`, and the error comes out only of the outer RunUntilIdle.
TEST_F(EventLoopTest, ExceptionInsideANestedLoopWaitsForTheOutermost) {
    bool modalStillRunning = false;
    bool done = false;
    Loop().Post([&] {
        scheduler.Spawn([] { throw std::runtime_error("job failed"); });
        scheduler.Spawn([&] { done = true; });
        Loop().RunUntil([&] { return done; });
        modalStillRunning = true;  // the fiber's error did not unwind the modal's caller
    });
    EXPECT_THROW(loop.RunUntilIdle(), std::runtime_error);
    EXPECT_TRUE(modalStillRunning);
}

// With no idle handler, a wait that can never finish throws at once. With a handler, the loop
// keeps asking while the handler returns true; the third call (3 < 3 is false) ends the wait with
// the throw.
TEST_F(EventLoopTest, NestedLoopThatCannotFinishFailsInsteadOfHanging) {
    EXPECT_THROW(Loop().RunUntil([] { return false; }), std::logic_error);
    int idleCalls = 0;
    loop.SetIdleHandler([&] { return ++idleCalls < 3; });
    EXPECT_THROW(Loop().RunUntil([] { return false; }), std::logic_error);
    EXPECT_EQ(idleCalls, 3);
}

// `again` reposts itself on every pass; its third call both quits and reposts, and Run returns
// with passes at 3.
TEST_F(EventLoopTest, RunReturnsAfterQuitOrWhenIdle) {
    int passes = 0;
    std::function<void()> again = [&] {
        if (++passes == 3) Loop().Quit();
        Loop().Post(again);
    };
    Loop().Post(again);
    Loop().Run();
    EXPECT_EQ(passes, 3);
    Loop().Reset();
    Loop().Run();  // nothing to do: returns at once
}

// Each deadline runs with the clock set to its own time: 100 ms, then the 150 ms call added during
// it, then 300 ms. The cancelled 200 ms call never runs, and the clock still ends at the full 1 s.
TEST_F(EventLoopTest, AdvanceClockRunsEachDeadlineAtItsOwnTime) {
    std::vector<std::chrono::microseconds> seen;
    const auto record = [&] { seen.push_back(fw::Clock::Current().Now()); };
    Loop().CallAt(300ms, record);
    Loop().CallAt(100ms, [&] {
        record();
        Loop().CallAt(fw::Clock::Current().Now() + 50ms, record);  // scheduled on the way
    });
    const auto cancelled = Loop().CallAt(200ms, record);
    Loop().CancelCall(cancelled);
    loop.AdvanceClock(1s);
    EXPECT_EQ(seen, (std::vector<std::chrono::microseconds>{100ms, 150ms, 300ms}));
    EXPECT_EQ(loop.Clock().Now(), 1s);
}

// Ticks count 60 per second, so 1 s is 60 ticks and 1,000,000 microseconds.
TEST_F(EventLoopTest, TicksAndMicrosecondsFollowTheCurrentClock) {
    const std::int64_t ticks = fw::Ticks();
    const std::int64_t micros = fw::Microseconds();
    loop.Clock().Advance(1s);
    EXPECT_EQ(fw::Ticks() - ticks, 60);
    EXPECT_EQ(fw::Microseconds() - micros, 1'000'000);
    {
        // While this loop exists its clock, which starts at 5 s, is current: 5 × 60 = 300 ticks.
        fw::HeadlessEventLoop inner(5s);
        EXPECT_EQ(fw::Ticks(), 300);
    }
    EXPECT_EQ(fw::Microseconds() - micros, 1'000'000) << "the outer clock came back";
}

}  // namespace
