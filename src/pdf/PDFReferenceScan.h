// Finds the indirect references ("12 0 R") in raw PDF bytes without lexing them: every "R" that
// ends a token is looked back from for a generation and a number, each of digits, set apart by
// white space and comments as the token rules set tokens apart (PDFTokenRules). Strings are not
// told apart, and a "%" may be a string's byte rather than a comment's start, so both readings
// count: text that reads like a reference either way counts as one. The answers are used where one
// too many costs nothing and one too few would: the few that matter to the sweep of a document are
// then read again in their objects by the token rules (PDFReferenceTokens).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "pdf/PDFTokenRules.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

class PDFReferenceScan {
public:
    // The highest object number a reference in `text` names, 0 when there is none. Numbers past the
    // format's limit name no object the program could write, and are not counted.
    static int Highest(std::string_view text) { return HighestInPiece(text, {true, true}, nullptr); }

    // Where a piece of a longer text lies: whether its first byte is the text's, and its last.
    struct Place {
        bool startsText;
        bool endsText;
    };
    // Calls visit(number, at) for each reference in one piece of a longer text read piece by piece,
    // `at` its "R"'s index; visit returns false to stop (then so does this). A reference whose "R"
    // lies in the piece but whose reading needs bytes before the piece (a number, blanks or a
    // comment that began there) or the byte after its end is not visited: its "R"'s index is added
    // to `undecided`, for NumberBefore over more of the text. Inline: every "R" of a document
    // passes here, and the visit is what the sweep does with each.
    template <typename Visit>
    static bool ForEachInPiece(std::string_view piece, Place place, std::vector<std::size_t>* undecided, Visit&& visit);
    // The highest number ForEachInPiece visits.
    static int HighestInPiece(std::string_view piece, Place place, std::vector<std::size_t>* undecided) {
        int highest = 0;
        ForEachInPiece(piece, place, undecided, [&](int number, std::size_t) {
            highest = std::max(highest, number);
            return true;
        });
        return highest;
    }

    // What the reference whose "R" is at `at` names: its number, 0 when it is none, kUndecided when
    // the bytes before `text` (none when `startsText`) may decide that.
    static constexpr int kUndecided = -1;
    static int NumberBefore(std::string_view text, std::size_t at, bool startsText = true);

    // Calls visit(number) for each reference in `text`, in order.
    template <typename Visit>
    static void ForEach(std::string_view text, Visit visit) {
        for (std::size_t at = text.find('R'); at != std::string_view::npos; at = text.find('R', at + 1)) {
            const int number = NumberBefore(text, at);
            if (number > 0) visit(number);
        }
    }

private:
    using Rules = PDFTokenRules;
    static bool IsDigit(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kDigit); }
    static bool IsWhitespace(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kSpace); }
    static bool EndsRegular(char c) { return Rules::Is(static_cast<unsigned char>(c), Rules::kEndsRegular); }

    static constexpr std::size_t kNeedMore = static_cast<std::size_t>(-1);

    // How the bytes between tokens are read: white space only, or white space and comments.
    enum class Reading { Blanks, Comments };

    // Where the separator that ends at `i` begins: the index after the token before it. kNeedMore
    // when that may lie before the bytes (which do not start the text). `crossed` is set when the
    // separator holds a line end: only then can the two readings differ.
    template <Reading kReading>
    [[gnu::always_inline]] static std::size_t SeparatorStart(const char* bytes, std::size_t i, bool startsText, bool& crossed) {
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

    // NumberBefore's walk in one reading, inlined into the piece's loop. One walk back from the
    // "R", the number's digits added up on the way.
    template <Reading kReading>
    [[gnu::always_inline]] static int NumberAt(const char* bytes, std::size_t size, std::size_t at, bool startsText, bool endsText,
                                               bool& crossed) {
        // "R" is a token of its own: white space before it (not so in a name such as /Resources),
        // and its end after it.
        if (at == 0) return startsText ? 0 : kUndecided;
        if (!IsWhitespace(bytes[at - 1])) return 0;
        if (at + 1 < size) {
            if (!EndsRegular(bytes[at + 1])) return 0;
        } else if (!endsText) {
            return kUndecided;
        }
        std::size_t i = 0;
        if (at >= 4 && bytes[at - 1] == ' ' && bytes[at - 2] == '0' && bytes[at - 3] == ' ') {
            i = at - 3;  // the usual " 0 R"
        } else {
            i = SeparatorStart<kReading>(bytes, at, startsText, crossed);
            if (i == kNeedMore) return kUndecided;
            const std::size_t generationEnd = i;
            while (i > 0 && IsDigit(bytes[i - 1])) --i;
            if (i == generationEnd) return 0;
            if (i == 0) return startsText ? 0 : kUndecided;
            if (!IsWhitespace(bytes[i - 1])) return 0;
        }
        i = SeparatorStart<kReading>(bytes, i, startsText, crossed);
        if (i == kNeedMore) return kUndecided;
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
        if (i == 0 && !startsText) return kUndecided;
        if (i > 0 && !EndsRegular(bytes[i - 1])) return 0;
        if (tooLarge || number > PDFXRefReader::kMaxObjectNumber) return 0;
        return static_cast<int>(number);
    }

    // Both readings: the higher number, or kUndecided when either needs more bytes. The comment
    // reading is walked only when a separator crossed a line end, where it can differ.
    [[gnu::always_inline]] static int NumberInBoth(const char* bytes, std::size_t size, std::size_t at, bool startsText, bool endsText) {
        bool crossed = false;
        const int blanks = NumberAt<Reading::Blanks>(bytes, size, at, startsText, endsText, crossed);
        if (!crossed || blanks == kUndecided) return blanks;
        const int comments = NumberAt<Reading::Comments>(bytes, size, at, startsText, endsText, crossed);
        if (comments == kUndecided) return comments;
        return std::max(blanks, comments);
    }
};

template <typename Visit>
bool PDFReferenceScan::ForEachInPiece(std::string_view piece, Place place, std::vector<std::size_t>* undecided, Visit&& visit) {
    const char* bytes = piece.data();
    const std::size_t size = piece.size();
    if (size == 0) return true;
    for (const char* r = static_cast<const char*>(std::memchr(bytes, 'R', size)); r;) {
        const auto at = static_cast<std::size_t>(r - bytes);
        const int number = NumberInBoth(bytes, size, at, place.startsText, place.endsText);
        if (number == kUndecided) {
            if (undecided) undecided->push_back(at);
        } else if (number > 0 && !visit(number, at)) {
            return false;
        }
        r = at + 1 < size ? static_cast<const char*>(std::memchr(r + 1, 'R', size - at - 1)) : nullptr;
    }
    return true;
}

}  // namespace quillark
