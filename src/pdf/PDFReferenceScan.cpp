#include "pdf/PDFReferenceScan.h"

namespace quillark {

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at, bool startsText) {
    return NumberInBoth(text.data(), text.size(), at, startsText, /*endsText*/ true);
}

// IsValueOf in one reading: back over the generation and the number to the token before them.
template <PDFReferenceScan::Reading kReading>
int PDFReferenceScan::IsValueIn(const char* bytes, std::size_t at, std::string_view key, bool startsText) {
    bool crossed = false;
    std::size_t i = at;
    for (int digits = 0; digits < 2; ++digits) {
        i = SeparatorStart<kReading>(bytes, i, startsText, crossed);
        if (i == kNeedMore) return kUndecided;
        const std::size_t end = i;
        while (i > 0 && IsDigit(bytes[i - 1])) --i;
        if (i == end) return 0;  // no reference in this reading
        if (i == 0) return startsText ? 0 : kUndecided;
    }
    i = SeparatorStart<kReading>(bytes, i, startsText, crossed);
    if (i == kNeedMore) return kUndecided;
    const std::size_t end = i;
    // A name runs back to its "/", which ends the token before it.
    while (i > 0 && !EndsRegular(bytes[i - 1])) --i;
    if (i == 0) return startsText ? 0 : kUndecided;
    return bytes[i - 1] == '/' && std::string_view(bytes + i - 1, end - i + 1) == key ? 1 : 0;
}

int PDFReferenceScan::IsValueOf(std::string_view text, std::size_t at, std::string_view key, bool startsText) {
    const int blanks = IsValueIn<Reading::Blanks>(text.data(), at, key, startsText);
    const int comments = IsValueIn<Reading::Comments>(text.data(), at, key, startsText);
    if (blanks == kUndecided || comments == kUndecided) return kUndecided;
    return std::max(blanks, comments);
}

}  // namespace quillark
