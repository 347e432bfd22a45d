#include "shared/MessageText.h"

#include <cstdint>

#include "framework/text/TextUtf8.h"

namespace quillark {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

// Characters that would move or hide the rest of the message rather than show themselves.
bool IsControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

}  // namespace

fw::String MessageText::UserText(std::string_view text, int maxCharacters) {
    const int keep = maxCharacters < 1 ? 1 : maxCharacters;
    fw::String shown;
    int characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (characters == keep) {
            // One character too many: the last kept one makes room for the ellipsis, and blanks
            // before it go too, so that "Annual report…" does not read "Annual report …".
            std::size_t last = shown.size() - 1;
            while (last > 0 && fw::utf8::IsContinuation(static_cast<unsigned char>(shown[last]))) --last;
            shown.resize(last);
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            shown += kEllipsis;
            return shown;
        }
        const std::size_t length = fw::utf8::CharLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool invalid = length == 1 && lead >= 0x80;
        if (invalid || IsControl(fw::utf8::DecodeAt(text, i, length))) shown += kReplacement;
        else shown.append(text.substr(i, length));
        i += length;
        ++characters;
    }
    return shown;
}

}  // namespace quillark
