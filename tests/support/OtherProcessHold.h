// Another process that holds a file from construction until destruction: its flock, as another
// program instance with the file in hand would, or the file open for writing, as a writer not done
// with it would. A forked child, told through pipes when it holds the file and when to let go. The child does nothing but system calls, so that forking a process
// with threads is safe.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quillark::test {

class OtherProcessHold {
public:
    enum class Hold { Lock, OpenForWriting };

    explicit OtherProcessHold(const std::string& posixPath, Hold hold = Hold::Lock) {
        if (::pipe(toChild_) != 0 || ::pipe(fromChild_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            const bool writes = hold == Hold::OpenForWriting;
            const int fd = ::open(posixPath.c_str(), (writes ? O_WRONLY | O_APPEND : O_RDONLY) | O_CLOEXEC);
            const char said = fd >= 0 && (writes || ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'h' : 'n';
            char go = 0;
            if (::write(fromChild_[1], &said, 1) != 1 || ::read(toChild_[0], &go, 1) != 1) ::_exit(2);
            ::_exit(0);
        }
        char said = 0;
        holds_ = child_ > 0 && ::read(fromChild_[0], &said, 1) == 1 && said == 'h';
    }
    ~OtherProcessHold() { LetGo(); }
    OtherProcessHold(const OtherProcessHold&) = delete;
    OtherProcessHold& operator=(const OtherProcessHold&) = delete;

    // Whether the child got the lock, or the file open for writing.
    bool Holds() const { return holds_; }
    // The child lets go and ends; returns once it has.
    void LetGo() {
        if (child_ > 0) {
            const char go = 'g';
            [[maybe_unused]] const auto written = ::write(toChild_[1], &go, 1);
            int status = 0;
            ::waitpid(child_, &status, 0);
            child_ = -1;
        }
        for (int* fd : {&toChild_[0], &toChild_[1], &fromChild_[0], &fromChild_[1]}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        holds_ = false;
    }

private:
    pid_t child_ = -1;
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    bool holds_ = false;
};

}  // namespace quillark::test
