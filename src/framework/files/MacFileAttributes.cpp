#include "framework/files/MacFileAttributes.h"

#include <cerrno>

#include <sys/types.h>
#include <sys/xattr.h>

namespace fw {

namespace {

// Both codes live in one attribute, so that a new file gets them with one call: a byte with the
// type's length, the type, then the creator. An empty code is one the file does not keep.
constexpr const char* kCodesAttribute = "user.quillark.mac";
// Codes are four bytes; anything longer than this is not ours.
constexpr std::size_t kLongestCode = 64;
constexpr std::size_t kLongestValue = 1 + 2 * kLongestCode;

struct Codes {
    String type;
    String creator;
};

// The codes in an attribute's value; nullopt for a value that is not ours.
std::optional<Codes> Decode(const char* value, std::size_t size) {
    if (size < 1) return std::nullopt;
    const std::size_t typeLength = static_cast<unsigned char>(value[0]);
    if (typeLength > kLongestCode || typeLength > size - 1 || size - 1 - typeLength > kLongestCode) return std::nullopt;
    return Codes{String(value + 1, typeLength), String(value + 1 + typeLength, size - 1 - typeLength)};
}

String Encode(std::string_view type, std::string_view creator) {
    String value(1, static_cast<char>(type.size()));
    value += type;
    value += creator;
    return value;
}

Codes ReadCodes(const std::string& posixPath) {
    char value[kLongestValue];
    const ssize_t got = ::getxattr(posixPath.c_str(), kCodesAttribute, value, sizeof value);
    if (got < 0) return {};
    return Decode(value, static_cast<std::size_t>(got)).value_or(Codes{});
}

std::optional<String> Present(const String& code) {
    if (code.empty()) return std::nullopt;
    return code;
}

bool WriteCodes(const std::string& posixPath, const Codes& codes) {
    if (codes.type.empty() && codes.creator.empty()) {
        const int removed = ::removexattr(posixPath.c_str(), kCodesAttribute);
        return removed == 0 || errno == ENODATA;
    }
    const String value = Encode(codes.type, codes.creator);
    return ::setxattr(posixPath.c_str(), kCodesAttribute, value.data(), value.size(), 0) == 0;
}

}  // namespace

std::optional<String> MacFileAttributes::Type(const std::string& posixPath) {
    return Present(ReadCodes(posixPath).type);
}

std::optional<String> MacFileAttributes::Creator(const std::string& posixPath) {
    return Present(ReadCodes(posixPath).creator);
}

bool MacFileAttributes::SetType(const std::string& posixPath, std::string_view code) {
    if (code.size() > kLongestCode) return false;
    Codes codes = ReadCodes(posixPath);
    codes.type = String(code);
    return WriteCodes(posixPath, codes);
}

bool MacFileAttributes::SetCreator(const std::string& posixPath, std::string_view code) {
    if (code.size() > kLongestCode) return false;
    Codes codes = ReadCodes(posixPath);
    codes.creator = String(code);
    return WriteCodes(posixPath, codes);
}

void MacFileAttributes::Apply(int fd, std::string_view type, std::string_view creator) {
    if (type.size() > kLongestCode) type = {};
    if (creator.size() > kLongestCode) creator = {};
    if (type.empty() && creator.empty()) return;
    Codes codes{String(type), String(creator)};
    // An empty code is not written: the one the file already keeps (from the file it replaces)
    // stays. Only then is there anything to read first.
    if (type.empty() || creator.empty()) {
        char value[kLongestValue];
        const ssize_t got = ::fgetxattr(fd, kCodesAttribute, value, sizeof value);
        if (got >= 0) {
            if (auto kept = Decode(value, static_cast<std::size_t>(got))) {
                if (codes.type.empty()) codes.type = kept->type;
                if (codes.creator.empty()) codes.creator = kept->creator;
            }
        }
    }
    const String value = Encode(codes.type, codes.creator);
    ::fsetxattr(fd, kCodesAttribute, value.data(), value.size(), 0);
}

void MacFileAttributes::CopyBetween(int fromFd, int toFd) {
    char value[kLongestValue];
    const ssize_t got = ::fgetxattr(fromFd, kCodesAttribute, value, sizeof value);
    if (got >= 0) ::fsetxattr(toFd, kCodesAttribute, value, static_cast<std::size_t>(got), 0);
}

}  // namespace fw
