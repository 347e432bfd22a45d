// The file types the application has registered, found by name or by a file's name ending. The
// application shell registers its types at start-up; tests register what they need.
#pragma once

#include <optional>
#include <string_view>

#include "framework/files/FileType.h"

namespace fw {

class FileTypeRegistry {
public:
    // Adds the type, or replaces a registered type of the same name in its place.
    static void Register(const FileType& type);
    static std::optional<FileType> Find(std::string_view typeName);
    // The codes of the type of that name, without a copy of the whole type; false when none is.
    static bool FindMacCodes(std::string_view typeName, String& macType, String& macCreator);
    // The first registered type having that extension (".pdf" or "pdf", any case).
    static std::optional<FileType> FindByExtension(std::string_view extension);
    // The first registered type whose extensions the file name ends in.
    static std::optional<FileType> FindForFileName(std::string_view fileName);
    static void Clear();
};

}  // namespace fw
