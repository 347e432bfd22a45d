// The cost of the cooperative scheduler: Yield() when no switch is due, against the same loop
// without it (the extra must stay below a nanosecond a call, about a loop increment), and a
// fiber switch round trip, against a raw Boost.Context round trip.
#include <benchmark/benchmark.h>

#include <boost/context/fiber.hpp>

#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Yield.h"

namespace {

constexpr int kCallsPerIteration = 4096;

// Seconds per call, printed next to the time per iteration.
benchmark::Counter PerCall(double callsPerIteration) {
    return benchmark::Counter(callsPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ProgramOptions() {
    fw::Scheduler::Instance().Configure(fw::SchedulerOptions{});  // ticker, 15 ms slices
}

void BM_LoopBaseline(benchmark::State& state) {
    ProgramOptions();
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) benchmark::DoNotOptimize(i);
    }
    state.counters["per_call"] = PerCall(kCallsPerIteration);
}
BENCHMARK(BM_LoopBaseline);

void BM_LoopWithYieldNoSwitchDue(benchmark::State& state) {
    ProgramOptions();
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) {
            benchmark::DoNotOptimize(i);
            fw::Yield();
        }
    }
    state.counters["per_call"] = PerCall(kCallsPerIteration);
}
BENCHMARK(BM_LoopWithYieldNoSwitchDue);

// Event thread -> fiber -> event thread through the scheduler: RunFor resumes the one fiber,
// which switches straight back with YieldNow.
void BM_SchedulerSwitchRoundTrip(benchmark::State& state) {
    ProgramOptions();
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    bool stop = false;
    scheduler.Spawn([&] {
        while (!stop) scheduler.YieldNow();
    });
    for (auto _ : state) scheduler.RunFor(std::chrono::milliseconds(15));
    stop = true;
    scheduler.RunUntilIdle();
    state.counters["per_round_trip"] = PerCall(1);
}
BENCHMARK(BM_SchedulerSwitchRoundTrip);

// The peer: two bare Boost.Context switches, no scheduler around them.
void BM_RawBoostRoundTrip(benchmark::State& state) {
    bool stop = false;
    boost::context::fiber fiber([&stop](boost::context::fiber&& caller) {
        while (!stop) caller = std::move(caller).resume();
        return std::move(caller);
    });
    for (auto _ : state) fiber = std::move(fiber).resume();
    stop = true;
    fiber = std::move(fiber).resume();
    state.counters["per_round_trip"] = PerCall(1);
}
BENCHMARK(BM_RawBoostRoundTrip);

}  // namespace
