/*
 * Sets up and tears down the process-wide singletons a headless test uses; the event loop member
 * is built before this constructor body runs, and the scripted user's queues are emptied both on
 * entry and on exit.
 */
#include "framework/headless/HeadlessSession.h"

#include "framework/headless/HeadlessUi.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/UiBackend.h"
#include "framework/ui/WindowRegistry.h"

namespace fw {

namespace {
SchedulerOptions Deterministic() {
    SchedulerOptions options;
    options.ticker = false;
    options.switchOnlyWhenBlocked = true;
    return options;
}
}  // namespace

HeadlessSession::HeadlessSession() {
    UiBackend::Install(&HeadlessUi::Instance());
    // The scheduler is reconfigured only while no fiber is live, so a session opened over running
    // fibers keeps the scheduler's current settings.
    if (Scheduler::Instance().LiveCount() == 0) Scheduler::Instance().Configure(Deterministic());
    ScriptedUser::Instance().Reset();
}

HeadlessSession::~HeadlessSession() {
    WindowRegistry::CloseAll();
    ScriptedUser::Instance().Reset();
}

}  // namespace fw
