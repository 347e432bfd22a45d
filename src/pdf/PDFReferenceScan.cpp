#include "pdf/PDFReferenceScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pdf/PDFTokenRules.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

namespace {

using Rules = PDFTokenRules;

bool IsDigit(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kDigit); }
bool IsWhitespace(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kSpace); }
bool EndsRegular(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kEndsRegular); }

constexpr std::size_t kNeedMore = static_cast<std::size_t>(-1);

// How the bytes between tokens are read: white space only, or white space and comments.
enum class Reading { Blanks, Comments };

// Where the separator that ends at `i` begins: the index after the token before it. kNeedMore
// when that may lie before the bytes (which do not start the text). `crossed` is set when the
// separator holds a line end: only then can the two readings differ.
template <Reading kReading>
[[gnu::always_inline]] inline std::size_t SeparatorStart(const char* bytes, std::size_t i, bool startsText, bool& crossed) {
    for (;;) {
        std::uint16_t lineEnd = 0;
        for (; i > 0; --i) {
            const std::uint16_t classes = Rules::kClasses[static_cast<unsigned char>(bytes[i - 1])];
            if ((classes & Rules::kSpace) == 0) break;
            lineEnd |= classes & Rules::kLineEnd;
        }
        if (i == 0) return startsText ? 0 : kNeedMore;
        crossed = crossed || lineEnd != 0;
        if (kReading == Reading::Blanks || lineEnd == 0) return i;
        // The line before that line end may end in a comment: from its first "%" on.
        std::size_t lineStart = i;
        while (lineStart > 0 && !Rules::Is(static_cast<unsigned char>(bytes[lineStart - 1]), Rules::kLineEnd)) --lineStart;
        if (lineStart == 0 && !startsText) return kNeedMore;
        const void* percent = std::memchr(bytes + lineStart, '%', i - lineStart);
        if (percent == nullptr) return i;
        i = static_cast<std::size_t>(static_cast<const char*>(percent) - bytes);
    }
}

// NumberBefore's walk in one reading, inlined into the piece's loop: every reference of a
// document passes here. One walk back from the "R", the number's digits added up on the way.
template <Reading kReading>
[[gnu::always_inline]] inline int NumberAt(const char* bytes, std::size_t size, std::size_t at, bool startsText, bool endsText, bool& crossed) {
    // "R" is a token of its own: white space before it (not so in a name such as /Resources), and
    // its end after it.
    if (at == 0) return startsText ? 0 : PDFReferenceScan::kUndecided;
    if (!IsWhitespace(bytes[at - 1])) return 0;
    if (at + 1 < size) {
        if (!EndsRegular(bytes[at + 1])) return 0;
    } else if (!endsText) {
        return PDFReferenceScan::kUndecided;
    }
    std::size_t i = 0;
    if (at >= 4 && bytes[at - 1] == ' ' && bytes[at - 2] == '0' && bytes[at - 3] == ' ') {
        i = at - 3;  // the usual " 0 R"
    } else {
        i = SeparatorStart<kReading>(bytes, at, startsText, crossed);
        if (i == kNeedMore) return PDFReferenceScan::kUndecided;
        const std::size_t generationEnd = i;
        while (i > 0 && IsDigit(bytes[i - 1])) --i;
        if (i == generationEnd) return 0;
        if (i == 0) return startsText ? 0 : PDFReferenceScan::kUndecided;
        if (!IsWhitespace(bytes[i - 1])) return 0;
    }
    i = SeparatorStart<kReading>(bytes, i, startsText, crossed);
    if (i == kNeedMore) return PDFReferenceScan::kUndecided;
    const std::size_t numberEnd = i;
    // Eight places hold every number up to the format's limit; a digit past them other than a
    // leading zero makes the number too large.
    std::int64_t number = 0;
    std::int64_t place = 1;
    bool tooLarge = false;
    while (i > 0 && IsDigit(bytes[i - 1])) {
        --i;
        const int digit = bytes[i] - '0';
        if (place <= 10000000) {
            number += digit * place;
            place *= 10;
        } else if (digit != 0) {
            tooLarge = true;
        }
    }
    if (i == numberEnd) return 0;
    // The number is a token of its own: a sign, a point or a letter before it makes it none.
    if (i == 0 && !startsText) return PDFReferenceScan::kUndecided;
    if (i > 0 && !EndsRegular(bytes[i - 1])) return 0;
    if (tooLarge || number > PDFXRefReader::kMaxObjectNumber) return 0;
    return static_cast<int>(number);
}

// Both readings: the higher number, or kUndecided when either needs more bytes. The comment
// reading is walked only when a separator crossed a line end, where it can differ.
[[gnu::always_inline]] inline int NumberInBoth(const char* bytes, std::size_t size, std::size_t at, bool startsText, bool endsText) {
    bool crossed = false;
    const int blanks = NumberAt<Reading::Blanks>(bytes, size, at, startsText, endsText, crossed);
    if (!crossed || blanks == PDFReferenceScan::kUndecided) return blanks;
    const int comments = NumberAt<Reading::Comments>(bytes, size, at, startsText, endsText, crossed);
    if (comments == PDFReferenceScan::kUndecided) return comments;
    return std::max(blanks, comments);
}

}  // namespace

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at, bool startsText) {
    return NumberInBoth(text.data(), text.size(), at, startsText, /*endsText*/ true);
}

int PDFReferenceScan::HighestInPiece(std::string_view piece, Place place, std::vector<std::size_t>* undecided) {
    const char* bytes = piece.data();
    const std::size_t size = piece.size();
    int highest = 0;
    if (size == 0) return highest;
    for (const char* r = static_cast<const char*>(std::memchr(bytes, 'R', size)); r;) {
        const auto at = static_cast<std::size_t>(r - bytes);
        const int number = NumberInBoth(bytes, size, at, place.startsText, place.endsText);
        if (number == kUndecided) {
            if (undecided) undecided->push_back(at);
        } else {
            highest = std::max(highest, number);
        }
        r = at + 1 < size ? static_cast<const char*>(std::memchr(r + 1, 'R', size - at - 1)) : nullptr;
    }
    return highest;
}

}  // namespace quillark
