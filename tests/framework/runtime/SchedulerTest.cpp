// Cooperative threads: switches only at yields and waits, in reproducible orders; blocking and
// waking; exceptions and teardown of fibers.
#include "framework/runtime/Scheduler.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/EventLoop.h"
#include "framework/runtime/Yield.h"
#include "framework/headless/HeadlessEventLoop.h"
#include "framework/headless/ManualClock.h"
#include "support/CooperativeTest.h"

namespace {

using namespace std::chrono_literals;
using quillark::test::CooperativeTest;
using quillark::test::DeterministicOptions;

using SchedulerTest = CooperativeTest;

// Two fibers that log each step and yield after it.
std::string Interleave(fw::Scheduler& scheduler, fw::HeadlessEventLoop& loop, int steps) {
    std::string log;
    for (const char name : {'a', 'b'}) {
        // `name` and `steps` are copied into each fiber, because the for loop has moved on before
        // either fiber starts.
        scheduler.Spawn([&log, name, steps] {
            for (int i = 0; i < steps; ++i) {
                log += name;
                fw::Yield();
            }
        });
    }
    // The fibers only start here; RunUntilIdle returns once both have ended.
    loop.RunUntilIdle();
    return log;
}

// With nth = 2 and 4 steps each, a logs twice before its second yield switches to b, which logs
// twice, and so on, giving "aabbaabb". steps is half the expected length because both fibers log
// the same count.
TEST_F(SchedulerTest, SwitchesExactlyAtEveryNthYield) {
    struct Case {
        int nth;
        const char* expected;
    };
    for (const Case& c : {Case{1, "ababab"}, Case{2, "aabbaabb"}, Case{3, "aaabbbaaabbb"}}) {
        // Each case reconfigures the same scheduler, and Interleave runs both fibers to their end
        // before the next case starts.
        scheduler.Configure(DeterministicOptions(c.nth));
        const int steps = static_cast<int>(std::string(c.expected).size()) / 2;
        EXPECT_EQ(Interleave(scheduler, loop, steps), c.expected) << "every " << c.nth << "th yield";
    }
}

// Under the fixture's default options no yield switches, so each fiber runs to its end: "aaabbb".
TEST_F(SchedulerTest, OnlyBlockingSwitchesInBlockedMode) {
    EXPECT_EQ(Interleave(scheduler, loop, 3), "aaabbb");
}

TEST_F(SchedulerTest, NewFiberStartsOnlyWhenTheLoopRuns) {
    bool started = false;
    const fw::FiberId id = scheduler.Spawn([&] { started = true; });
    EXPECT_FALSE(started);
    // A spawned fiber is Runnable until the loop runs it, and Gone once it has returned.
    EXPECT_EQ(scheduler.StateOf(id), fw::FiberState::Runnable);
    loop.RunUntilIdle();
    EXPECT_TRUE(started);
    EXPECT_EQ(scheduler.StateOf(id), fw::FiberState::Gone);
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// With a 15 ms slice and the clock read at every yield, each 1 ms step ends the slice after 15
// steps. Each RunFor call here covers one turn, so the 40 steps split into 15, 15 and 10.
TEST_F(SchedulerTest, TimeSliceEndsWhenTheClockSaysSo) {
    fw::SchedulerOptions options = DeterministicOptions();
    options.switchOnlyWhenBlocked = false;  // time-sliced, as in the program
    options.yieldStride = 1;                // look at the clock on every yield
    options.slice = 15ms;
    scheduler.Configure(options);
    std::vector<int> stepsPerTurn;
    int turnSteps = 0;
    const fw::FiberId spinner = scheduler.Spawn([&] {
        for (int i = 0; i < 40; ++i) {
            loop.Clock().Advance(1ms);  // each step "takes" a millisecond
            ++turnSteps;
            fw::Yield();
        }
    });
    // Loops until the spinner's last step, recording the steps taken in each turn.
    while (scheduler.IsAlive(spinner)) {
        scheduler.RunFor(1s);
        stepsPerTurn.push_back(turnSteps);
        turnSteps = 0;
    }
    EXPECT_EQ(stepsPerTurn, (std::vector<int>{15, 15, 10}));
}

TEST_F(SchedulerTest, FiberSpawnsAChildAndWaitsForIt) {
    std::string log;
    scheduler.Spawn([&] {
        const fw::FiberId parent = scheduler.Current();
        const fw::FiberId child = scheduler.Spawn([&, parent] {
            log += "child;";
            scheduler.Wake(parent);
        });
        log += "spawned;";
        while (scheduler.IsAlive(child)) scheduler.Block();
        log += "joined;";
    });
    loop.RunUntilIdle();
    EXPECT_EQ(log, "spawned;child;joined;");
}

// Under the default options the plain Yield does not switch, but YieldNow does. The waker then
// logs "2" and wakes the sleeper while it is still Runnable; that wake is kept, so the later Block
// returns at once.
TEST_F(SchedulerTest, WakeBeforeBlockIsNotLost) {
    std::string log;
    const fw::FiberId sleeper = scheduler.Spawn([&] {
        log += "1";
        fw::Yield();
        scheduler.YieldNow();  // the waker runs meanwhile and wakes us before we block
        scheduler.Block();
        log += "3";
    });
    scheduler.Spawn([&] {
        log += "2";
        scheduler.Wake(sleeper);
    });
    loop.RunUntilIdle();
    EXPECT_EQ(log, "123");
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

TEST_F(SchedulerTest, BlockedFiberWaitsForItsWake) {
    int stage = 0;
    const fw::FiberId waiter = scheduler.Spawn([&] {
        stage = 1;
        scheduler.Block();
        stage = 2;
    });
    loop.RunUntilIdle();
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(scheduler.StateOf(waiter), fw::FiberState::Blocked);
    scheduler.Wake(waiter + 1000);  // unknown ids are ignored
    loop.RunUntilIdle();
    EXPECT_EQ(stage, 1);
    scheduler.Wake(waiter);
    // Wake only makes the fiber Runnable; it runs again at the next loop run.
    EXPECT_EQ(scheduler.StateOf(waiter), fw::FiberState::Runnable);
    loop.RunUntilIdle();
    EXPECT_EQ(stage, 2);
}

// Id 0 names the event thread here: the fiber releases the event thread's Block through Wake(0).
TEST_F(SchedulerTest, EventThreadBlockRunsTheLoopUntilWoken) {
    bool woken = false;
    scheduler.Spawn([&] {
        scheduler.YieldNow();
        woken = true;
        scheduler.Wake(0);
    });
    scheduler.Block();  // on the event thread: a nested loop, in which the fiber runs
    EXPECT_TRUE(woken);
    scheduler.Wake(0);  // an earlier wake counts here as well
    scheduler.Block();
}

// The first fiber's exception leaves the first RunUntilIdle while the second fiber is still
// pending; the next run finishes it.
TEST_F(SchedulerTest, ExceptionEscapingAFiberReachesTheEventLoop) {
    bool otherFinished = false;
    scheduler.Spawn([] { throw std::runtime_error("job failed"); });
    scheduler.Spawn([&] { otherFinished = true; });
    try {
        loop.RunUntilIdle();
        FAIL() << "the fiber's exception did not reach the loop";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "job failed");
    }
    loop.RunUntilIdle();
    EXPECT_TRUE(otherFinished);
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// The fibers switch at every yield, so the recursion and the survivor alternate level by level.
// The throw at depth 0 unwinds 200 frames of the fiber's stack, and the survivor still completes
// all 300 steps.
TEST_F(SchedulerTest, ExceptionThroughDeepRecursionWithYieldsAtEveryLevel) {
    scheduler.Configure(DeterministicOptions(1));
    struct Recurse {
        static int Down(int depth) {
            volatile char frame[256] = {};  // real stack use at each level
            frame[0] = static_cast<char>(depth);
            fw::Yield();
            if (depth == 0) throw std::out_of_range("bottom");
            return Down(depth - 1) + frame[0];
        }
    };
    int survivor = 0;
    scheduler.Spawn([] { Recurse::Down(200); });
    scheduler.Spawn([&] {
        for (int i = 0; i < 300; ++i, fw::Yield()) ++survivor;
    });
    EXPECT_THROW(loop.RunUntilIdle(), std::out_of_range);
    loop.RunUntilIdle();
    EXPECT_EQ(survivor, 300);
}

TEST_F(SchedulerTest, EachFiberKeepsItsOwnExceptionInFlight) {
    // A fiber that waits inside a catch block must find its own exception when it goes on,
    // even though another fiber threw and caught one meanwhile.
    std::string rethrown;
    int uncaughtSeenByOther = -1;
    const fw::FiberId handler = scheduler.Spawn([&] {
        try {
            try {
                throw std::runtime_error("mine");
            } catch (const std::exception&) {
                // Blocking inside the handler leaves this fiber's exception active while the other
                // fiber throws and catches its own.
                scheduler.Block();
                // The bare throw rethrows the exception currently handled, which must still be
                // "mine" after the switch.
                throw;
            }
        } catch (const std::exception& e) {
            rethrown = e.what();
        }
    });
    scheduler.Spawn([&] {
        try {
            throw std::logic_error("theirs");
        } catch (const std::exception&) {
            // std::uncaught_exceptions counts exceptions thrown but not yet caught. Zero means the
            // blocked fiber's exception does not show up on this fiber.
            uncaughtSeenByOther = std::uncaught_exceptions();
        }
        scheduler.Wake(handler);
    });
    loop.RunUntilIdle();
    EXPECT_EQ(rethrown, "mine");
    EXPECT_EQ(uncaughtSeenByOther, 0);
}

TEST_F(SchedulerTest, EventThreadYieldRunsFibersButKeepsTheirErrorsForTheLoop) {
    // With a switch at every 2nd yield, the job logs "jj", and its second Yield runs the fiber,
    // which logs "f" and throws. The job goes on with "jj", and the backend hook ran at both
    // switching yields.
    scheduler.Configure(DeterministicOptions(2));
    int yieldsSeenByBackend = 0;
    loop.SetEventThreadYieldHandler([&] { ++yieldsSeenByBackend; });
    std::string log;
    scheduler.Spawn([&] {
        log += "f";
        throw std::runtime_error("fiber failed");
    });
    // An inline job on the event thread: its yields let the fiber run, but the fiber's error
    // must not cut the job short.
    for (int i = 0; i < 4; ++i) {
        log += "j";
        fw::Yield();
    }
    EXPECT_EQ(log, "jjfjj");
    EXPECT_EQ(yieldsSeenByBackend, 2);
    // The held error comes out of the next loop run.
    EXPECT_THROW(loop.RunUntilIdle(), std::runtime_error);
}

TEST_F(SchedulerTest, EventThreadYieldDoesNotRunTimersOrPostedWork) {
    scheduler.Configure(DeterministicOptions(1));
    bool posted = false;
    fw::EventLoop::Instance().Post([&] { posted = true; });
    // On the event thread, Yield switches only to fibers, so the posted work waits for the loop.
    fw::Yield();
    fw::Yield();
    EXPECT_FALSE(posted);
    loop.RunUntilIdle();
    EXPECT_TRUE(posted);
}

TEST_F(SchedulerTest, SleepForWakesAtItsDeadlineOnTheClock) {
    bool awake = false;
    const fw::FiberId sleeper = scheduler.Spawn([&] {
        scheduler.SleepFor(100ms);
        awake = true;
    });
    loop.RunUntilIdle();
    EXPECT_EQ(scheduler.StateOf(sleeper), fw::FiberState::Sleeping);
    // The deadline is 100 ms: 99 ms is one short, and the extra 1 ms reaches it.
    loop.AdvanceClock(99ms);
    EXPECT_FALSE(awake);
    loop.AdvanceClock(1ms);
    EXPECT_TRUE(awake);
}

TEST_F(SchedulerTest, SleepForIgnoresOtherWakes) {
    bool awake = false;
    const fw::FiberId sleeper = scheduler.Spawn([&] {
        scheduler.SleepFor(50ms);
        awake = true;
    });
    loop.RunUntilIdle();
    // The fiber stays asleep, because only its 50 ms deadline wakes it.
    scheduler.Wake(sleeper);
    loop.RunUntilIdle();
    EXPECT_FALSE(awake);
    loop.AdvanceClock(50ms);
    EXPECT_TRUE(awake);
}

// Counts live copies through the shared counter. The declared copy constructor suppresses the
// implicit move, so captures moved into the scheduler are counted as well.
struct Counted {
    int* alive;
    explicit Counted(int* counter) : alive(counter) { ++*alive; }
    Counted(const Counted& other) : alive(other.alive) { ++*alive; }
    ~Counted() { --*alive; }
};

TEST_F(SchedulerTest, TeardownUnwindsLiveFibers) {
    int alive = 0;
    scheduler.Configure(DeterministicOptions(1));
    scheduler.Spawn([&] {  // blocked for ever
        Counted local(&alive);
        scheduler.Block();
    });
    scheduler.Spawn([&] {  // runnable for ever
        Counted local(&alive);
        for (;;) fw::Yield();
    });
    scheduler.Spawn([&] {  // sleeping
        Counted local(&alive);
        scheduler.SleepFor(1h);
    });
    scheduler.RunFor(1s);
    scheduler.Spawn([guard = Counted(&alive)] {});  // never started: its captures go too
    // Three started fibers each hold a Counted (blocked, yielding for ever and sleeping), and the
    // unstarted fiber's capture makes 4.
    EXPECT_EQ(alive, 4);
    scheduler.CancelAll();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scheduler.LiveCount(), 0u);
    EXPECT_FALSE(fw::EventLoop::Instance().NextDeadline().has_value());  // the sleeper's wake-up went too
}

// Cancelling the blocked fiber runs its destructors, so `unwound` is set, but it is not caught by
// catch (const std::exception&), so `swallowed` stays false.
TEST_F(SchedulerTest, CancellationPassesProgramErrorHandlers) {
    bool swallowed = false;
    bool unwound = false;
    scheduler.Spawn([&] {
        struct Mark {
            bool& flag;
            ~Mark() { flag = true; }
        } mark{unwound};
        try {
            scheduler.Block();
        } catch (const std::exception&) {
            swallowed = true;
        }
    });
    loop.RunUntilIdle();
    scheduler.CancelAll();
    EXPECT_FALSE(swallowed);
    EXPECT_TRUE(unwound);
}

TEST_F(SchedulerTest, ManyShortFibersReuseStacks) {
    scheduler.Configure(DeterministicOptions(1));
    long total = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 25; ++i) {
            // Fiber i adds 0..i, that is i(i+1)/2. Over i < 25 that gives 24·25·26/6 = 2600 per
            // round, and 20 rounds give 52,000.
            scheduler.Spawn([&total, i] {
                for (int k = 0; k <= i; ++k, fw::Yield()) total += k;
            });
        }
        loop.RunUntilIdle();
    }
    EXPECT_EQ(total, 20L * 2600L);  // sum over i < 25 of i(i+1)/2
    EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// A fiber leaves its loop only after 1000 own steps and after seeing the other's count change.
// With no blocking call, only a time-slice switch lets either fiber see that change.
TEST(SchedulerRealClockTest, TimeSlicedYieldSharesTheThreadBetweenSpinningFibers) {
    // The program's own mode: real clock, ticker thread, 1 ms slices. Each fiber spins until it
    // has seen the other one make progress, which only a time-sliced switch can give it.
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    fw::SchedulerOptions options;
    options.slice = 1ms;
    scheduler.Configure(options);
    long progress[2] = {0, 0};
    bool sawOther[2] = {false, false};
    for (int me = 0; me < 2; ++me) {
        scheduler.Spawn([&, me] {
            const long otherAtStart = progress[1 - me];
            do {
                ++progress[me];
                fw::Yield();
            } while (progress[1 - me] == otherAtStart || progress[me] < 1000);
            sawOther[me] = true;
            // Without this last step, a fiber that finished first could leave the other one
            // waiting for a change that never comes.
            ++progress[me];  // the other may be waiting for this
        });
    }
    scheduler.RunUntilIdle();
    EXPECT_TRUE(sawOther[0]);
    EXPECT_TRUE(sawOther[1]);
    scheduler.Configure(DeterministicOptions());  // stops the ticker
}

using SchedulerDeathTest = CooperativeTest;

// The abort must carry this message. The threadsafe style re-runs the test binary for the death
// check, so a running ticker thread does not get in its way.
TEST_F(SchedulerDeathTest, NestedLoopInsideAFiberAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            scheduler.Spawn([] { fw::EventLoop::Instance().RunUntil([] { return true; }); });
            loop.RunUntilIdle();
        },
        "nested event loop inside a fiber");
}

// The fiber catches everything, cancellation included, and blocks again. CancelAll therefore
// cannot end it and aborts, naming the fiber by the label given as Spawn's second argument.
TEST_F(SchedulerDeathTest, FiberThatSwallowsItsCancellationAbortsTheTeardown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            scheduler.Spawn(
                [&] {
                    for (;;) {
                        try {
                            scheduler.Block();
                        } catch (...) {
                        }
                    }
                },
                "stubborn");
            loop.RunUntilIdle();
            scheduler.CancelAll();
        },
        "\"stubborn\" does not end when cancelled");
}

}  // namespace
