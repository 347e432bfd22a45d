// flock on a descriptor of our own, retried without blocking until the patience is spent.
#include "framework/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace fw {

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& posixPath, std::chrono::milliseconds patience) {
    int descriptor = -1;
    do {
        descriptor = ::open(posixPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;
    const auto giveUpAt = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<FileLock>(new FileLock(descriptor));
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUpAt) break;
        // Holders keep it for one read and write of a small file.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(descriptor);
    return nullptr;
}

FileLock::~FileLock() {
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
}

}  // namespace fw
