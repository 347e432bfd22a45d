// A kind of file the application knows: the name its code uses for it (a dialog filter, the type
// of a file it creates), the name endings that mark it, the Mac type and creator codes it gives to
// the files it creates, and the words that name such files to a person ("PDF files").
#pragma once

#include <string_view>
#include <vector>

#include "framework/text/Text.h"

namespace fw {

class FileType {
public:
    FileType() = default;
    FileType(String name, std::vector<String> extensions, String macType, String macCreator,
             String description = {});

    const String& Name() const { return name_; }
    const std::vector<String>& Extensions() const { return extensions_; }  // each with its leading "."
    const String& MacType() const { return macType_; }
    const String& MacCreator() const { return macCreator_; }
    // The words for a person; the name where none were given.
    const String& Description() const { return description_.empty() ? name_ : description_; }

    // Type names compare like all text of the program: ASCII letters in any case.
    bool IsNamed(std::string_view name) const;
    // Whether the extension (".pdf" or "pdf", any case) is one of this type's.
    bool HasExtension(std::string_view extension) const;
    // Whether the file name ends in one of the extensions (any case) with something before it.
    bool HasExtensionOf(std::string_view fileName) const;

private:
    String name_;
    std::vector<String> extensions_;
    String macType_;
    String macCreator_;
    String description_;
};

}  // namespace fw
