// A file operation run in a child process that is killed as it reaches one of FileMover's steps,
// to see what each step leaves behind.
#pragma once

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "framework/files/FileMover.h"

namespace quillark::test {

namespace killed_at_step {
inline fw::FileMover::Step step{};
inline void KillAtTheStep(fw::FileMover::Step reached) {
    if (reached == step) ::kill(::getpid(), SIGKILL);
}
}  // namespace killed_at_step

// True when the child was killed at the step.
template <typename Operation>
bool KilledAt(fw::FileMover::Step step, const Operation& operation) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        killed_at_step::step = step;
        fw::FileMover::SetStepHookForTests(&killed_at_step::KillAtTheStep);
        operation();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace quillark::test
