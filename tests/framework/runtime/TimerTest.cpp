// Timers on the manual clock: the three modes, restarts, dead timers, and actions that change
// or destroy their own timer.
#include "framework/runtime/Timer.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/Clock.h"
#include "support/CooperativeTest.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

class TimerTest : public quillark::test::CooperativeTest {
protected:
    // Arms `timer` and records the clock's time at each of its actions.
    void Record(fw::Timer& timer, int mode, int period) {
        timer.SetAction([this] { firedAt.push_back(fw::Clock::Current().Now()); });
        timer.SetPeriod(period);
        timer.SetMode(mode);
    }
    std::vector<microseconds> firedAt;
};

TEST_F(TimerTest, ModesOffOnceAndRepeating) {
    struct Case {
        int mode;
        std::vector<microseconds> expected;
        int modeAfter;
    };
    const Case cases[] = {
        {fw::Timer::ModeOff, {}, fw::Timer::ModeOff},
        {fw::Timer::ModeSingle, {250ms}, fw::Timer::ModeOff},
        {fw::Timer::ModeMultiple, {250ms, 500ms, 750ms, 1000ms}, fw::Timer::ModeMultiple},
        {7, {}, fw::Timer::ModeOff},  // not a mode: off
    };
    for (const Case& c : cases) {
        fw::HeadlessEventLoop freshLoop;  // time starts at 0 for each case
        firedAt.clear();
        fw::Timer timer;
        Record(timer, c.mode, 250);
        freshLoop.AdvanceClock(1100ms);
        EXPECT_EQ(firedAt, c.expected) << "mode " << c.mode;
        EXPECT_EQ(timer.Mode(), c.modeAfter) << "mode " << c.mode;
    }
}

TEST_F(TimerTest, SettingModeRestartsTheCountdown) {
    fw::Timer poll;
    Record(poll, fw::Timer::ModeMultiple, 1000);
    loop.AdvanceClock(600ms);
    poll.SetMode(fw::Timer::ModeMultiple);  // the same mode again still restarts
    loop.AdvanceClock(2000ms);
    EXPECT_EQ(firedAt, (std::vector<microseconds>{1600ms, 2600ms}));
}

TEST_F(TimerTest, SettingPeriodRestartsTheCountdown) {
    fw::Timer timer;
    Record(timer, fw::Timer::ModeSingle, 1000);
    loop.AdvanceClock(900ms);
    timer.SetPeriod(300);
    loop.AdvanceClock(1000ms);
    EXPECT_EQ(firedAt, (std::vector<microseconds>{1200ms}));
}

TEST_F(TimerTest, DeadTimerNeverFiresAgain) {
    fw::Timer timer;
    Record(timer, fw::Timer::ModeMultiple, 100);
    loop.AdvanceClock(150ms);
    timer.MarkDead();
    timer.SetMode(fw::Timer::ModeMultiple);  // as a job's last SetRunMode on a closed window does
    timer.SetPeriod(50);
    loop.AdvanceClock(1000ms);
    EXPECT_EQ(firedAt, (std::vector<microseconds>{100ms}));
    EXPECT_EQ(timer.Mode(), fw::Timer::ModeMultiple);
    EXPECT_TRUE(timer.IsDead());
}

TEST_F(TimerTest, TimersFireInDeadlineOrderThenArmingOrder) {
    std::vector<char> order;
    fw::Timer slow, fastA, fastB;
    slow.SetAction([&] { order.push_back('s'); });
    fastA.SetAction([&] { order.push_back('a'); });
    fastB.SetAction([&] { order.push_back('b'); });
    slow.SetPeriod(300);
    fastA.SetPeriod(100);
    fastB.SetPeriod(100);
    slow.SetMode(fw::Timer::ModeSingle);
    fastB.SetMode(fw::Timer::ModeMultiple);
    fastA.SetMode(fw::Timer::ModeMultiple);
    loop.AdvanceClock(300ms);
    // At 300 ms the single shot, armed at 0, goes before the repeating ones, re-armed at 200.
    EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'b', 'a', 's', 'b', 'a'}));
}

TEST_F(TimerTest, ActionMayStopOrDestroyItsTimer) {
    auto owned = std::make_unique<fw::Timer>();
    int fired = 0;
    owned->SetAction([&] {
        if (++fired == 2) owned.reset();  // the window closes from the timer's own action
    });
    owned->SetPeriod(10);
    owned->SetMode(fw::Timer::ModeMultiple);
    fw::Timer stopper;
    int stopperFired = 0;
    stopper.SetAction([&] {
        ++stopperFired;
        stopper.SetMode(fw::Timer::ModeOff);
    });
    stopper.SetPeriod(10);
    stopper.SetMode(fw::Timer::ModeMultiple);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(stopperFired, 1);
    EXPECT_FALSE(fw::EventLoop::Instance().TimeToNextWork().has_value());
}

TEST_F(TimerTest, SubclassHandlesItsOwnActionOnTheEventThread) {
    struct Poll : fw::Timer {
        int count = 0;
        bool inFiber = true;
        void Event_Action() override {
            ++count;
            inFiber = fw::Scheduler::Instance().InFiber();
        }
    } poll;
    poll.SetPeriod(1000);
    // Switched on from a job's fiber, as SetRunMode does; the action still runs on the event thread.
    scheduler.Spawn([&] { poll.SetMode(fw::Timer::ModeMultiple); });
    loop.AdvanceClock(2000ms);
    EXPECT_EQ(poll.count, 2);
    EXPECT_FALSE(poll.inFiber);
}

TEST_F(TimerTest, ExceptionInActionReachesTheLoopAndTheTimerGoesOn) {
    fw::Timer timer;
    int fired = 0;
    timer.SetAction([&] {
        if (++fired == 1) throw std::runtime_error("action failed");
    });
    timer.SetPeriod(100);
    timer.SetMode(fw::Timer::ModeMultiple);
    EXPECT_THROW(loop.AdvanceClock(100ms), std::runtime_error);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, RepeatingTimerWithPeriodZeroLetsTheLoopIdle) {
    fw::Timer timer;
    int fired = 0;
    timer.SetAction([&] { ++fired; });
    timer.SetPeriod(0);
    timer.SetMode(fw::Timer::ModeMultiple);
    loop.RunUntilIdle();  // must return
    EXPECT_EQ(fired, 1);
    loop.AdvanceClock(5ms);
    EXPECT_EQ(fired, 6);
}

}  // namespace
