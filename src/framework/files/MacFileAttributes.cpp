#include "framework/files/MacFileAttributes.h"

#include <cerrno>

#include <sys/types.h>
#include <sys/xattr.h>

namespace fw {

namespace {

constexpr const char* kTypeAttribute = "user.quillark.mactype";
constexpr const char* kCreatorAttribute = "user.quillark.maccreator";
// Codes are four bytes; anything longer than this is not ours.
constexpr std::size_t kLongestCode = 64;

std::optional<String> ReadAttribute(const std::string& posixPath, const char* attribute) {
    char value[kLongestCode];
    const ssize_t got = ::getxattr(posixPath.c_str(), attribute, value, sizeof value);
    if (got < 0) return std::nullopt;
    return String(value, static_cast<std::size_t>(got));
}

bool WriteAttribute(const std::string& posixPath, const char* attribute, std::string_view code) {
    if (code.size() > kLongestCode) return false;
    if (code.empty()) {
        const int removed = ::removexattr(posixPath.c_str(), attribute);
        return removed == 0 || errno == ENODATA;
    }
    return ::setxattr(posixPath.c_str(), attribute, code.data(), code.size(), 0) == 0;
}

void CopyAttribute(int fromFd, int toFd, const char* attribute) {
    char value[kLongestCode];
    const ssize_t got = ::fgetxattr(fromFd, attribute, value, sizeof value);
    if (got >= 0) ::fsetxattr(toFd, attribute, value, static_cast<std::size_t>(got), 0);
}

}  // namespace

std::optional<String> MacFileAttributes::Type(const std::string& posixPath) {
    return ReadAttribute(posixPath, kTypeAttribute);
}

std::optional<String> MacFileAttributes::Creator(const std::string& posixPath) {
    return ReadAttribute(posixPath, kCreatorAttribute);
}

bool MacFileAttributes::SetType(const std::string& posixPath, std::string_view code) {
    return WriteAttribute(posixPath, kTypeAttribute, code);
}

bool MacFileAttributes::SetCreator(const std::string& posixPath, std::string_view code) {
    return WriteAttribute(posixPath, kCreatorAttribute, code);
}

void MacFileAttributes::Apply(int fd, std::string_view type, std::string_view creator) {
    if (!type.empty() && type.size() <= kLongestCode)
        ::fsetxattr(fd, kTypeAttribute, type.data(), type.size(), 0);
    if (!creator.empty() && creator.size() <= kLongestCode)
        ::fsetxattr(fd, kCreatorAttribute, creator.data(), creator.size(), 0);
}

void MacFileAttributes::CopyBetween(int fromFd, int toFd) {
    CopyAttribute(fromFd, toFd, kTypeAttribute);
    CopyAttribute(fromFd, toFd, kCreatorAttribute);
}

}  // namespace fw
