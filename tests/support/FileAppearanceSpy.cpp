// The link and rename calls of the C library, each passed on to the library's own (found past
// this program with RTLD_NEXT) and then told to the spy, if one lives, when it succeeded.
#include "support/FileAppearanceSpy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillark::test {
namespace {

std::function<void(const std::string&)>& Appeared() {
    static std::function<void(const std::string&)> appeared;
    return appeared;
}

// What the spy does is its own business: not told to it again.
thread_local bool telling = false;

void Tell(int result, int dirFd, const char* path) {
    if (result != 0 || telling || !Appeared() || !path) return;
    const int savedErrno = errno;
    std::string full = path;
    if (dirFd != AT_FDCWD && full.rfind('/', 0) != 0) full.clear();  // not asked of these tests
    if (!full.empty()) {
        telling = true;
        Appeared()(full);
        telling = false;
    }
    errno = savedErrno;
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

FileAppearanceSpy::FileAppearanceSpy(std::function<void(const std::string&)> appeared) {
    Appeared() = std::move(appeared);
}

FileAppearanceSpy::~FileAppearanceSpy() { Appeared() = nullptr; }

}  // namespace quillark::test

using quillark::test::Next;
using quillark::test::Tell;

extern "C" {

int link(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("link");
    const int result = real(from, to);
    Tell(result, AT_FDCWD, to);
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(fromDir, from, toDir, to, flags);
    Tell(result, toDir, to);
    return result;
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    Tell(result, AT_FDCWD, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromDir, from, toDir, to);
    Tell(result, toDir, to);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    Tell(result, toDir, to);
    return result;
}

}  // extern "C"
