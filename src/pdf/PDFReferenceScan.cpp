#include "pdf/PDFReferenceScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pdf/PDFLexer.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at) {
    // Every reference of a document passes here: one walk back from the "R", the number's digits
    // added up on the way.
    const char* bytes = text.data();
    auto whitespace = [bytes](std::size_t i) { return PDFLexer::IsWhitespace(static_cast<unsigned char>(bytes[i])); };
    // "R" is a token of its own: white space before it (not so in a name such as /Resources), and
    // its end after it.
    if (at == 0 || !whitespace(at - 1)) return 0;
    if (at + 1 < text.size() && !PDFLexer::EndsRegular(static_cast<unsigned char>(bytes[at + 1]))) return 0;
    std::size_t i = at - 1;
    while (i > 0 && whitespace(i - 1)) --i;
    const std::size_t generationEnd = i;
    while (i > 0 && IsDigit(bytes[i - 1])) --i;
    if (i == generationEnd || i == 0 || !whitespace(i - 1)) return 0;
    --i;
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
        if (place <= 10000000) number += digit * place;
        else if (digit != 0) tooLarge = true;
        place *= place <= 10000000 ? 10 : 1;
    }
    if (i == numberEnd) return 0;
    // The number is a token of its own: a sign, a point or a letter before it makes it none.
    if (i > 0 && !PDFLexer::EndsRegular(static_cast<unsigned char>(bytes[i - 1]))) return 0;
    if (tooLarge || number > PDFXRefReader::kMaxObjectNumber) return 0;
    return static_cast<int>(number);
}

int PDFReferenceScan::Highest(std::string_view text) {
    int highest = 0;
    ForEach(text, [&highest](int number) { highest = std::max(highest, number); });
    return highest;
}

void PDFReferenceScan::Feed(std::string_view bytes) {
    if (bytes.empty()) return;
    highest_ = std::max(highest_, Highest(bytes));
    if (carried_ > 0) {
        // The references that begin in the bytes carried over and end in these.
        const std::size_t head = std::min(bytes.size(), kCarry);
        std::memcpy(carry_ + carried_, bytes.data(), head);
        const std::string_view joined(carry_, carried_ + head);
        ForEach(joined, [this](int number) { highest_ = std::max(highest_, number); });
    }
    if (bytes.size() >= kCarry) {
        std::memcpy(carry_, bytes.data() + bytes.size() - kCarry, kCarry);
        carried_ = kCarry;
    } else {
        const std::size_t keep = std::min(carried_, kCarry - bytes.size());
        std::memmove(carry_, carry_ + carried_ - keep, keep);
        std::memcpy(carry_ + keep, bytes.data(), bytes.size());
        carried_ = keep + bytes.size();
    }
}

}  // namespace quillark
