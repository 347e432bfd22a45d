#include "shared/FreeFileName.h"

#include "framework/files/FolderItem.h"
#include "framework/text/TextUtf8.h"

namespace quillark {

fw::String FreeFileName::Candidate(std::string_view stem, std::string_view ending, int attempt) {
    const fw::String number = attempt <= 1 ? fw::String() : " " + fw::Str(attempt);
    if (ending.size() + number.size() >= kMaxNameBytes) {
        // Not even one byte of the stem would fit: the ending is cut as if it were the stem's.
        const std::string whole = std::string(stem) + std::string(ending);
        return fw::String(CutAtCharacter(whole, kMaxNameBytes - number.size())) + number;
    }
    fw::String name(CutAtCharacter(stem, kMaxNameBytes - ending.size() - number.size()));
    name += number;
    name += ending;
    return name;
}

std::string_view FreeFileName::CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // The first byte left out continues a character that starts earlier.
    while (end > 0 && fw::utf8::IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

std::pair<std::string_view, std::string_view> FreeFileName::StemAndExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

fw::String FreeFileName::Take(const fw::FolderItem& folder, std::string_view stem, std::string_view ending,
                              const std::function<bool(const fw::Ref<fw::FolderItem>& target)>& take) {
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const fw::String candidate = Candidate(stem, ending, attempt);
        const fw::Ref<fw::FolderItem> target = folder.Child(candidate);
        if (!target) return {};
        if (target->Exists()) continue;
        if (take(target)) return candidate;
        // Taken meanwhile: the next number. Refused for any other reason: no number will do.
        if (!target->Exists()) return {};
    }
    return {};
}

}  // namespace quillark
