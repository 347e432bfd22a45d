// The question put to Linux as a read lease, placed and let go at once: the system refuses it
// (EAGAIN) while any process has the file open for writing, a writable shared mapping included.
// Other refusals (EACCES: neither ours nor CAP_LEASE; EINVAL, ENOLCK: no leases on this file
// system) leave the answer unknown.
#include "framework/files/OpenForWriting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

namespace fw {

namespace {

OpenForWriting::Asker& InstalledAsker() {
    static OpenForWriting::Asker asker;
    return asker;
}

// A writer that opens the file in the moment the lease is held breaks it, and the system tells
// the lease's holder with SIGIO, which would end the program. The lease is let go at once in any
// case, so the signal says nothing the program needs: it is ignored, unless someone handles it.
void IgnoreLeaseBreakSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
    });
}

OpenForWriting::Answer AskTheSystem(const std::string& posixPath) {
    IgnoreLeaseBreakSignal();
    int descriptor = -1;
    // Non-blocking: a file under another's write lease (a file server's) answers at once, and a
    // pipe put in the file's place cannot hold the caller at the open.
    do {
        descriptor = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // Someone holds a write lease: it has the file to itself, and may be writing.
        return errno == EWOULDBLOCK ? OpenForWriting::Answer::Yes : OpenForWriting::Answer::CannotTell;
    }
    OpenForWriting::Answer answer = OpenForWriting::Answer::CannotTell;
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        answer = OpenForWriting::Answer::No;
    } else if (errno == EAGAIN) {
        answer = OpenForWriting::Answer::Yes;
    }
    ::close(descriptor);
    return answer;
}

}  // namespace

OpenForWriting::Answer OpenForWriting::Ask(const std::string& posixPath) {
    if (const Asker& asker = InstalledAsker()) return asker(posixPath);
    return AskTheSystem(posixPath);
}

void OpenForWriting::SetAsker(Asker asker) { InstalledAsker() = std::move(asker); }

}  // namespace fw
