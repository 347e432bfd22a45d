#include "framework/headless/HeadlessSession.h"

#include "framework/Scheduler.h"
#include "framework/UiBackend.h"
#include "framework/WindowRegistry.h"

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
    UiBackend::Install(nullptr);
    if (Scheduler::Instance().LiveCount() == 0) Scheduler::Instance().Configure(Deterministic());
    ScriptedUser::Instance().Reset();
}

HeadlessSession::~HeadlessSession() {
    WindowRegistry::CloseAll();
    ScriptedUser::Instance().Reset();
}

}  // namespace fw
