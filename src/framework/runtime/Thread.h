// The framework's thread: Run() starts the Run event (Event_Run) on a new cooperative thread and
// returns at once; the new thread starts no earlier than the caller's next yield or wait. While
// it runs, the thread holds its own object, so a thread nobody else refers to stays alive until
// its Run event returns; the object must therefore be owned by a shared pointer (MakeRef).
// An exception that escapes the Run event reaches the event loop.
#pragma once

#include <memory>

#include "framework/runtime/Scheduler.h"

namespace fw {

class Thread : public std::enable_shared_from_this<Thread> {
public:
    // The framework's values of State.
    enum class ThreadState { Running = 0, Waiting = 1, Sleeping = 3, NotRunning = 4 };

    Thread() = default;
    virtual ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run();  // nothing happens while the thread is already running
    bool IsRunning() const;
    ThreadState State() const;

protected:
    virtual void Event_Run() {}

private:
    FiberId fiber_ = 0;
};

}  // namespace fw
