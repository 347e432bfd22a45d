#include "framework/runtime/Scheduler.h"

#include <algorithm>
#include <cxxabi.h>
#include <string>

#include <boost/context/fiber.hpp>

#include "framework/runtime/Clock.h"
#include "framework/runtime/EventLoop.h"
#include "framework/core/FatalError.h"
#include "framework/runtime/FiberStack.h"
#include "framework/runtime/PaintGuard.h"
#include "framework/runtime/SliceTicker.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fw {

namespace detail {
std::atomic<bool> sliceTick{true};  // up until the scheduler has chosen its mode

void SliceCheck() { Scheduler::Instance().SliceCheck(); }
}  // namespace detail

namespace {

// Thrown from a fiber's switch point when the scheduler tears the fiber down. Deliberately not
// a std::exception, so that handlers for program errors let it pass.
struct FiberCancelled {};

// Teardown resumes fibers this many times at most; one that still lives has swallowed its
// cancellation and would otherwise hang the exit.
constexpr int kCancelRounds = 64;

constexpr std::chrono::microseconds kTickerPeriod{1000};

// The C++ runtime keeps the exceptions being handled and the count of those in flight per OS
// thread. Every fiber has its own, or a fiber that waits inside a catch block would find another
// fiber's exception on top when its handler ends (and std::uncaught_exceptions() would lie).
// This is the Itanium C++ ABI's layout of that per-thread record.
struct ExceptionState {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
#if defined(__ARM_EABI_UNWINDER__)
    void* propagatingExceptions = nullptr;
#endif
};

ExceptionState& ThreadExceptionState() {
    return *reinterpret_cast<ExceptionState*>(abi::__cxa_get_globals());
}

// AddressSanitizer must be told of every switch between stacks, or it mistakes the fiber's
// frames for the event thread's (false stack-buffer-underflow reports after an exception).
void StartStackSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                      [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}

void FinishStackSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** bottomOld,
                       [[maybe_unused]] std::size_t* sizeOld) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
#endif
}

}  // namespace

struct Scheduler::Fiber {
    FiberId id = 0;
    std::string name;
    std::function<void()> body;
    boost::context::fiber context;  // the fiber itself, while it is switched out
    boost::context::fiber caller;   // the event thread, while the fiber runs
    FiberState state = FiberState::Runnable;  // Runnable, Running or Blocked
    bool sleeping = false;
    bool wakePending = false;
    bool cancelRequested = false;
    bool cancelThrown = false;  // since the last resume: a fiber that swallows it must still switch out
    bool bodyDone = false;
    bool finished = false;
    std::exception_ptr error;
    ExceptionState exceptions;
    FiberStack::Bounds stack;
    void* fakeStack = nullptr;  // AddressSanitizer's, while the fiber is switched out
};

Scheduler& Scheduler::Instance() {
    // Never destroyed: fibers alive at exit must not be unwound after the objects they use are
    // gone; the application cancels them (CancelAll) while everything still stands.
    static Scheduler* const instance = new Scheduler;
    return *instance;
}

Scheduler::Scheduler() { Configure(options_); }

Scheduler::~Scheduler() = default;

void Scheduler::Configure(const SchedulerOptions& options) {
    if (!fibers_.empty()) FatalError("Scheduler::Configure called while fibers are alive");
    options_ = options;
    options_.yieldStride = std::max(options_.yieldStride, 1);
    options_.switchEveryNthYield = std::max(options_.switchEveryNthYield, 0);
    options_.slice = std::max(options_.slice, std::chrono::milliseconds{0});
    options_.stackSize = std::max<std::size_t>(options_.stackSize, 64u * 1024u);
    if (UsesTicker()) {
        if (timeSlicingWanted_ && !ticker_)
            ticker_ = std::make_unique<SliceTicker>(detail::sliceTick, kTickerPeriod);
    } else {
        ticker_.reset();
    }
    yieldCountdown_ = CountdownStart();
    RaiseFlagForMode();
    sliceDeadline_ = Clock::Current().Now() + options_.slice;
}

void Scheduler::StartTimeSlicing() {
    // The ticker thread costs wake-ups a thousand times a second; a process with no fiber and
    // no event loop (a command-line tool) has nothing to share its time with.
    timeSlicingWanted_ = true;
    if (UsesTicker() && !ticker_) ticker_ = std::make_unique<SliceTicker>(detail::sliceTick, kTickerPeriod);
}

bool Scheduler::UsesTicker() const {
    return options_.ticker && options_.switchEveryNthYield == 0 && !options_.switchOnlyWhenBlocked;
}

void Scheduler::RaiseFlagForMode() {
    if (options_.switchOnlyWhenBlocked)
        detail::sliceTick.store(false);  // Yield() never switches
    else if (options_.switchEveryNthYield > 0 || !options_.ticker)
        detail::sliceTick.store(true);  // every call is counted
    // Otherwise the ticker raises it.
}

int Scheduler::CountdownStart() const {
    return options_.switchEveryNthYield > 0 ? options_.switchEveryNthYield : options_.yieldStride;
}

void Scheduler::SetRunnableHook(std::function<void()> hook) { runnableHook_ = std::move(hook); }

void Scheduler::SetEventThreadYieldHook(std::function<void()> hook) {
    eventThreadYieldHook_ = std::move(hook);
}

FiberId Scheduler::Current() const { return current_ ? current_->id : 0; }

Scheduler::Fiber* Scheduler::Find(FiberId id) const {
    const auto found = fibers_.find(id);
    return found == fibers_.end() ? nullptr : found->second.get();
}

FiberState Scheduler::StateOf(FiberId id) const {
    if (id == 0) return FiberState::Running;  // the event thread
    const Fiber* fiber = Find(id);
    if (!fiber || fiber->finished) return FiberState::Gone;
    if (fiber->state == FiberState::Blocked && fiber->sleeping) return FiberState::Sleeping;
    return fiber->state;
}

FiberId Scheduler::Spawn(std::function<void()> body, std::string name) {
    if (!ticker_) StartTimeSlicing();
    auto owned = std::make_unique<Fiber>();
    Fiber* fiber = owned.get();
    do {
        ++lastId_;
    } while (lastId_ == 0 || fibers_.count(lastId_) != 0);
    fiber->id = lastId_;
    fiber->name = std::move(name);
    fiber->body = std::move(body);
    fiber->cancelRequested = cancelling_;
    fiber->context = boost::context::fiber(
        std::allocator_arg, FiberStack(options_.stackSize, &fiber->stack),
        [this, fiber](boost::context::fiber&& caller) -> boost::context::fiber {
            // First instructions on the new stack: learn where the event thread's stack lies.
            FinishStackSwitch(nullptr, &mainStackBottom_, &mainStackSize_);
            fiber->caller = std::move(caller);
            try {
                if (!fiber->cancelRequested) fiber->body();
            } catch (const FiberCancelled&) {
            } catch (...) {
                fiber->error = std::current_exception();
            }
            fiber->bodyDone = true;
            fiber->body = nullptr;  // its captures die here, on the fiber's own stack
            fiber->finished = true;
            StartStackSwitch(nullptr, mainStackBottom_, mainStackSize_);  // nullptr: this stack dies
            return std::move(fiber->caller);
        });
    fibers_.emplace(fiber->id, std::move(owned));
    MakeRunnable(*fiber);
    return fiber->id;
}

void Scheduler::MakeRunnable(Fiber& fiber) {
    fiber.state = FiberState::Runnable;
    runnable_.push_back(&fiber);
    if (runnableHook_) runnableHook_();
}

void Scheduler::Resume(Fiber& fiber, std::chrono::microseconds sliceDeadline) {
    current_ = &fiber;
    fiber.state = FiberState::Running;
    fiber.cancelThrown = false;
    sliceDeadline_ = sliceDeadline;
    yieldCountdown_ = CountdownStart();
    if (fiber.cancelRequested) detail::sliceTick.store(true);  // its next Yield() must see it

    ExceptionState& exceptions = ThreadExceptionState();
    const ExceptionState eventThreadExceptions = exceptions;
    exceptions = fiber.exceptions;
    void* fakeStack = nullptr;
    StartStackSwitch(&fakeStack, fiber.stack.bottom, fiber.stack.size);
    fiber.context = std::move(fiber.context).resume();
    FinishStackSwitch(fakeStack, nullptr, nullptr);
    fiber.exceptions = exceptions;
    exceptions = eventThreadExceptions;

    current_ = nullptr;
    if (fiber.cancelRequested) RaiseFlagForMode();
    if (fiber.finished) Retire(fiber);
}

void Scheduler::SwitchToEventThread(Fiber& fiber) {
    StartStackSwitch(&fiber.fakeStack, mainStackBottom_, mainStackSize_);
    fiber.caller = std::move(fiber.caller).resume();
    FinishStackSwitch(fiber.fakeStack, &mainStackBottom_, &mainStackSize_);
}

void Scheduler::Retire(Fiber& fiber) {
    if (fiber.error && !cancelling_) pendingErrors_.push_back(fiber.error);
    runnable_.erase(std::remove(runnable_.begin(), runnable_.end(), &fiber), runnable_.end());
    fibers_.erase(fiber.id);
}

void Scheduler::ThrowIfCancelled(Fiber& fiber) const {
    // Not from a destructor that runs during unwinding, nor after the body has ended: a second
    // exception there would terminate the program. And once per resume only: a fiber that
    // swallows it switches out at its next switch point, so teardown gets control back.
    if (!fiber.cancelRequested || fiber.bodyDone || fiber.cancelThrown || std::uncaught_exceptions() != 0) return;
    fiber.cancelThrown = true;
    throw FiberCancelled{};
}

void Scheduler::RethrowPendingError() {
    if (pendingErrors_.empty()) return;
    const std::exception_ptr error = pendingErrors_.front();
    pendingErrors_.erase(pendingErrors_.begin());
    std::rethrow_exception(error);
}

void Scheduler::RunRound(std::chrono::nanoseconds budget) {
    if (current_) FatalError("fibers are resumed only from the event thread (RunFor, RunUntilIdle or YieldNow on the event thread)");
    Clock& clock = Clock::Current();
    const auto slice = std::chrono::duration_cast<std::chrono::microseconds>(options_.slice);
    auto now = clock.Now();
    const auto end = now + std::chrono::duration_cast<std::chrono::microseconds>(budget);
    // One turn for each fiber that is runnable now; those woken meanwhile wait for the next round.
    for (std::size_t turns = runnable_.size(); turns > 0 && !runnable_.empty(); --turns) {
        Fiber* fiber = runnable_.front();
        runnable_.pop_front();
        Resume(*fiber, std::min(now + slice, end));
        if (turns == 1 || runnable_.empty()) break;  // spare a clock read: a switch costs little more
        now = clock.Now();
        if (now >= end) break;
    }
    // The event thread's own slice starts when it next looks at the clock.
    eventThreadSliceUnstarted_ = true;
    yieldCountdown_ = CountdownStart();
}

bool Scheduler::SliceIsOver() {
    const auto now = Clock::Current().Now();
    if (!current_ && eventThreadSliceUnstarted_) {
        eventThreadSliceUnstarted_ = false;
        sliceDeadline_ = now + options_.slice;
        return false;
    }
    return now >= sliceDeadline_;
}

bool Scheduler::RunFor(std::chrono::nanoseconds budget) {
    RunRound(budget);
    RethrowPendingError();
    return HasRunnable();
}

void Scheduler::RunUntilIdle() {
    if (current_) FatalError("Scheduler::RunUntilIdle called inside a fiber");
    while (HasRunnable()) RunFor(options_.slice);
    RethrowPendingError();
}

void Scheduler::SliceCheck() {
    if (current_ && current_->cancelRequested) {
        YieldNow();  // throws the cancellation, or switches out
        return;
    }
    if (options_.switchOnlyWhenBlocked) {
        detail::sliceTick.store(false);
        return;
    }
    if (options_.switchEveryNthYield > 0) {
        if (--yieldCountdown_ > 0) return;
        yieldCountdown_ = options_.switchEveryNthYield;
    } else if (ticker_) {
        detail::sliceTick.store(false);
        ticker_->Consumed();
        if (!SliceIsOver()) return;
    } else {
        if (--yieldCountdown_ > 0) return;
        yieldCountdown_ = options_.yieldStride;
        if (!SliceIsOver()) return;
    }
    SliceOver();
}

void Scheduler::SliceOver() {
    // Paint code yields too; no switch may cut a paint in two.
    if (PaintGuard::Active()) return;
    if (current_) {
        YieldNow();
        return;
    }
    // The event thread (an inline job): let the fibers have their turn, then let the backend
    // repaint and look for the cancel keys. No other event is dispatched here.
    if (inEventThreadYield_) return;
    inEventThreadYield_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inEventThreadYield_};
    RunRound(options_.slice);
    if (eventThreadYieldHook_) eventThreadYieldHook_();
}

void Scheduler::YieldNow() {
    if (!current_) {
        if (PaintGuard::Active()) return;  // fibers wait until the paint is over
        RunRound(options_.slice);  // errors of fibers stay pending for the event loop
        return;
    }
    Fiber& fiber = *current_;
    ThrowIfCancelled(fiber);
    if (PaintGuard::Active()) return;  // the fiber paints: it goes on until the paint is over
    fiber.state = FiberState::Runnable;
    runnable_.push_back(&fiber);
    SwitchToEventThread(fiber);
    ThrowIfCancelled(fiber);
}

void Scheduler::Block() {
    if (!current_) {
        if (eventThreadWakePending_) {
            eventThreadWakePending_ = false;
            return;
        }
        const std::uint64_t seen = eventThreadWakes_;
        EventLoop::Instance().RunUntil([this, seen] { return eventThreadWakes_ != seen; });
        eventThreadWakePending_ = false;
        return;
    }
    Fiber& fiber = *current_;
    ThrowIfCancelled(fiber);
    if (fiber.wakePending) {
        fiber.wakePending = false;
        return;
    }
    fiber.state = FiberState::Blocked;
    SwitchToEventThread(fiber);
    fiber.wakePending = false;
    ThrowIfCancelled(fiber);
}

void Scheduler::Wake(FiberId id) {
    if (id == 0) {
        ++eventThreadWakes_;
        eventThreadWakePending_ = true;
        if (runnableHook_) runnableHook_();  // a backend waiting in a nested loop looks again
        return;
    }
    Fiber* fiber = Find(id);
    if (!fiber || fiber->finished) return;
    if (fiber->state == FiberState::Blocked)
        MakeRunnable(*fiber);
    else
        fiber->wakePending = true;
}

void Scheduler::SleepFor(std::chrono::milliseconds duration) {
    EventLoop& loop = EventLoop::Instance();
    Clock& clock = Clock::Current();
    const auto deadline = clock.Now() + duration;
    if (clock.Now() >= deadline) return;
    const FiberId sleeper = Current();
    struct Cleanup {
        EventLoop& loop;
        EventLoop::CallId call;
        Fiber* fiber;
        ~Cleanup() {
            loop.CancelCall(call);
            if (fiber) fiber->sleeping = false;
        }
    } cleanup{loop, loop.CallAt(deadline, [this, sleeper] { Wake(sleeper); }), current_};
    if (current_) {
        current_->sleeping = true;
        while (clock.Now() < deadline) Block();
    } else {
        loop.RunUntil([&clock, deadline] { return clock.Now() >= deadline; });
    }
}

void Scheduler::CancelAll() {
    if (current_) FatalError("Scheduler::CancelAll called inside a fiber");
    if (cancelling_) return;
    cancelling_ = true;
    for (int round = 0; round < kCancelRounds && !fibers_.empty(); ++round) {
        runnable_.clear();
        std::vector<FiberId> ids;
        ids.reserve(fibers_.size());
        for (const auto& entry : fibers_) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end());  // oldest first: a lock holder unwinds before its waiters
        for (FiberId id : ids) {
            if (Fiber* fiber = Find(id)) {
                fiber->cancelRequested = true;
                Resume(*fiber, Clock::Current().Now());
            }
        }
    }
    runnable_.clear();
    pendingErrors_.clear();
    eventThreadWakePending_ = false;
    if (!fibers_.empty()) {
        const Fiber& stuck = *fibers_.begin()->second;
        const std::string message = "fiber " + std::to_string(stuck.id) + " \"" + stuck.name +
                                    "\" does not end when cancelled (does it swallow the cancellation with catch (...)?)";
        FatalError(message.c_str());
    }
    cancelling_ = false;
    yieldCountdown_ = CountdownStart();
}

}  // namespace fw
