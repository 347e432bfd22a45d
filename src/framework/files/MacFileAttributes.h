// The Mac type and creator codes of a file, kept together in one extended attribute so that they
// survive renames and moves, and a new file gets both with one call. File systems without user
// attributes simply keep none: every failure here is silent, and a file without them takes its
// codes from its name's extension instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/text/Text.h"

namespace fw {

class MacFileAttributes {
public:
    static std::optional<String> Type(const std::string& posixPath);
    static std::optional<String> Creator(const std::string& posixPath);
    static bool SetType(const std::string& posixPath, std::string_view code);
    static bool SetCreator(const std::string& posixPath, std::string_view code);

    // On an open file; an empty code is not written (the file keeps the one it has).
    static void Apply(int fd, std::string_view type, std::string_view creator);
    static void CopyBetween(int fromFd, int toFd);
};

}  // namespace fw
