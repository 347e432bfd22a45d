/*
 * Builds file types whose extensions are normalized to a leading dot, and answers name and
 * extension questions about them with ASCII-only case folding. The constructor is where each
 * extension gets its dot. HasExtension and HasExtensionOf rely on that: every stored extension
 * starts with "." and has at least one character after it.
 */
#include "framework/files/FileType.h"

#include <utility>

namespace fw {

namespace {

// Only 'A' to 'Z' are folded. Other bytes, including those of UTF-8 sequences, compare exactly, so
// the result never depends on the locale.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

}  // namespace

FileType::FileType(String name, std::vector<String> extensions, String macType, String macCreator,
                   String description)
    : name_(std::move(name)),
      macType_(std::move(macType)),
      macCreator_(std::move(macCreator)),
      description_(std::move(description)) {
    // Extensions are kept as ".pdf" whether they were given as ".pdf" or "pdf"; "" means none.
    for (auto& extension : extensions) {
        // An empty extension would match the end of every name, so it is dropped. So is a lone
        // ".". Given {"pdf", "", "."}, only ".pdf" is kept.
        if (extension.empty() || extension == ".") continue;
        if (extension.front() != '.') extension.insert(extension.begin(), '.');
        extensions_.push_back(std::move(extension));
    }
}

bool FileType::IsNamed(std::string_view name) const { return EqualsIgnoringAsciiCase(name_, name); }

bool FileType::HasExtension(std::string_view extension) const {
    // One leading dot is stripped, so "pdf" and ".pdf" both compare against the stored extension
    // without its dot. "" and "." match nothing.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    if (extension.empty()) return false;
    for (const auto& own : extensions_)
        if (EqualsIgnoringAsciiCase(std::string_view(own).substr(1), extension)) return true;
    return false;
}

bool FileType::HasExtensionOf(std::string_view fileName) const {
    for (const auto& extension : extensions_) {
        // The name must be longer than the extension, so something has to come before it. "a.pdf"
        // (5) matches ".pdf" (4), but a file named just ".pdf" (4) does not.
        if (fileName.size() <= extension.size()) continue;
        if (EqualsIgnoringAsciiCase(fileName.substr(fileName.size() - extension.size()), extension))
            return true;
    }
    return false;
}

}  // namespace fw
