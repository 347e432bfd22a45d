// Fixture of the cooperative-thread tests: a headless loop on a manual clock, and a scheduler in
// a deterministic mode, so that every interleaving is reproducible and nothing waits on real time.
#pragma once

#include <gtest/gtest.h>

#include "framework/runtime/Scheduler.h"
#include "framework/headless/HeadlessEventLoop.h"

namespace quillark::test {

inline fw::SchedulerOptions DeterministicOptions(int switchEveryNthYield = 0) {
    fw::SchedulerOptions options;
    options.ticker = false;
    options.switchEveryNthYield = switchEveryNthYield;
    options.switchOnlyWhenBlocked = switchEveryNthYield == 0;
    return options;
}

class CooperativeTest : public ::testing::Test {
protected:
    CooperativeTest() { scheduler.Configure(DeterministicOptions()); }

    // Declared first: torn down last, after the test's own objects, cancelling any fiber left.
    fw::HeadlessEventLoop loop;
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
};

}  // namespace quillark::test
