#include "pdf/PDFReferenceScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pdf/PDFLexer.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// NumberBefore's walk, inlined into Highest's loop: every reference of a document passes here.
// One walk back from the "R", the number's digits added up on the way.
inline int NumberAt(const char* bytes, std::size_t size, std::size_t at) {
    auto whitespace = [bytes](std::size_t i) { return PDFLexer::IsWhitespace(static_cast<unsigned char>(bytes[i])); };
    // "R" is a token of its own: white space before it (not so in a name such as /Resources), and
    // its end after it.
    if (at == 0 || !whitespace(at - 1)) return 0;
    if (at + 1 < size && !PDFLexer::EndsRegular(static_cast<unsigned char>(bytes[at + 1]))) return 0;
    std::size_t i = 0;
    if (at >= 4 && bytes[at - 1] == ' ' && bytes[at - 2] == '0' && bytes[at - 3] == ' ') {
        i = at - 3;  // the usual " 0 R"
    } else {
        i = at - 1;
        while (i > 0 && whitespace(i - 1)) --i;
        const std::size_t generationEnd = i;
        while (i > 0 && IsDigit(bytes[i - 1])) --i;
        if (i == generationEnd || i == 0 || !whitespace(i - 1)) return 0;
        --i;
    }
    while (i > 0 && whitespace(i - 1)) --i;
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
    if (i > 0 && !PDFLexer::EndsRegular(static_cast<unsigned char>(bytes[i - 1]))) return 0;
    if (tooLarge || number > PDFXRefReader::kMaxObjectNumber) return 0;
    return static_cast<int>(number);
}

}  // namespace

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at) { return NumberAt(text.data(), text.size(), at); }

int PDFReferenceScan::Highest(std::string_view text) {
    const char* bytes = text.data();
    const std::size_t size = text.size();
    int highest = 0;
    if (size == 0) return highest;
    for (const char* r = static_cast<const char*>(std::memchr(bytes, 'R', size)); r;) {
        const auto at = static_cast<std::size_t>(r - bytes);
        highest = std::max(highest, NumberAt(bytes, size, at));
        r = at + 1 < size ? static_cast<const char*>(std::memchr(r + 1, 'R', size - at - 1)) : nullptr;
    }
    return highest;
}

}  // namespace quillark
