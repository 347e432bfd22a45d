// Text that a user or a file supplied, made fit to quote in a message: whatever the bytes, the
// quote is readable UTF-8 of a bounded length, so a dialog never shows a screenful of binary.
#pragma once

#include <limits>
#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class MessageText {
public:
    // Characters a quote keeps, the "…" included.
    static constexpr int kReadableLength = 40;
    // No cut: for texts whose length the caller bounds (a log line).
    static constexpr int kWhole = std::numeric_limits<int>::max();

    // `text` with each byte that is not valid UTF-8 and each control character (C0, DEL, C1 and
    // the Unicode line and paragraph separators) shown as "�", and, when longer than
    // `maxCharacters`, cut at a character boundary and ended with "…".
    static fw::String UserText(std::string_view text, int maxCharacters = kReadableLength);
};

}  // namespace quillark
