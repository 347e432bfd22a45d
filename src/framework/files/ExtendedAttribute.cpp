// getxattr and setxattr, with the errors that mean "not kept here" told from real failures.
#include "framework/files/ExtendedAttribute.h"

#include <sys/xattr.h>

#include <atomic>
#include <cerrno>

namespace fw {

namespace {

std::atomic<bool> unsupportedForTests{false};

ExtendedAttribute::Outcome OutcomeOf(int result) {
    if (result == 0) return ExtendedAttribute::Outcome::Set;
    // ENOTSUP: the file system keeps none; EPERM from a few that keep no "user." names on this
    // kind of file (a link, a device) is a failure of this file only.
    return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS ? ExtendedAttribute::Outcome::Unsupported
                                                                       : ExtendedAttribute::Outcome::Failed;
}

}  // namespace

std::optional<std::string> ExtendedAttribute::Get(const std::string& posixPath, std::string_view name) {
    if (unsupportedForTests.load(std::memory_order_relaxed)) return std::nullopt;
    const std::string key(name);
    // One call for the usual small value; a larger one is asked for its size.
    std::string value(256, '\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t got = ::getxattr(posixPath.c_str(), key.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;
        const ssize_t size = ::getxattr(posixPath.c_str(), key.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        value.resize(static_cast<std::size_t>(size) + 1);
    }
    return std::nullopt;
}

ExtendedAttribute::Outcome ExtendedAttribute::Set(const std::string& posixPath, std::string_view name,
                                                  std::string_view value) {
    if (unsupportedForTests.load(std::memory_order_relaxed)) return Outcome::Unsupported;
    return OutcomeOf(::setxattr(posixPath.c_str(), std::string(name).c_str(), value.data(), value.size(), 0));
}

ExtendedAttribute::Outcome ExtendedAttribute::SetOn(int descriptor, std::string_view name, std::string_view value) {
    if (unsupportedForTests.load(std::memory_order_relaxed)) return Outcome::Unsupported;
    return OutcomeOf(::fsetxattr(descriptor, std::string(name).c_str(), value.data(), value.size(), 0));
}

bool ExtendedAttribute::KeptOn(const std::string& posixPath) {
    if (unsupportedForTests.load(std::memory_order_relaxed)) return false;
    if (::getxattr(posixPath.c_str(), "user.quillark.kept", nullptr, 0) >= 0) return true;
    return OutcomeOf(-1) != Outcome::Unsupported;
}

ExtendedAttribute::UnsupportedForTests::UnsupportedForTests(bool unsupported)
    : was_(unsupportedForTests.exchange(unsupported)) {}

ExtendedAttribute::UnsupportedForTests::~UnsupportedForTests() { unsupportedForTests.store(was_); }

}  // namespace fw
