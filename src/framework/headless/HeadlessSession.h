// Everything a headless test of windows needs, for the length of one test: a headless event loop
// on a manual clock, a deterministic scheduler, a scripted user with nothing queued, and the
// headless user-interface backend. On the way out every window still open is closed without
// asking and any fiber left is cancelled, so one test cannot leak into the next.
#pragma once

#include <chrono>

#include "framework/headless/HeadlessEventLoop.h"
#include "framework/headless/ScriptedUser.h"

namespace fw {

class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessEventLoop& Loop() { return loop_; }
    ScriptedUser& User() { return ScriptedUser::Instance(); }
    void RunUntilIdle() { loop_.RunUntilIdle(); }
    void AdvanceClock(std::chrono::microseconds by) { loop_.AdvanceClock(by); }

private:
    HeadlessEventLoop loop_;
};

}  // namespace fw
