#include "pdf/PDFReferenceScan.h"

#include <algorithm>
#include <cstring>

#include "pdf/PDFLexer.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at) {
    // "R" is a token of its own: white space before it (not so in a name such as /Resources), and
    // its end after it.
    if (at == 0 || !PDFLexer::IsWhitespace(static_cast<unsigned char>(text[at - 1]))) return 0;
    if (at + 1 < text.size() && !PDFLexer::EndsRegular(static_cast<unsigned char>(text[at + 1]))) return 0;
    std::size_t i = at;
    auto skipWhitespace = [&] {
        const std::size_t end = i;
        while (i > 0 && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i - 1]))) --i;
        return i < end;
    };
    auto skipDigits = [&] {
        const std::size_t end = i;
        while (i > 0 && IsDigit(text[i - 1])) --i;
        return i < end;
    };
    if (!skipWhitespace() || !skipDigits() || !skipWhitespace()) return 0;
    const std::size_t numberEnd = i;
    if (!skipDigits()) return 0;
    // The number is a token of its own: a sign, a point or a letter before it makes it none.
    if (i > 0 && !PDFLexer::EndsRegular(static_cast<unsigned char>(text[i - 1]))) return 0;
    std::size_t k = i;
    while (k < numberEnd && text[k] == '0') ++k;
    if (numberEnd - k > 7) return 0;
    int number = 0;
    for (; k < numberEnd; ++k) number = number * 10 + (text[k] - '0');
    return number <= PDFXRefReader::kMaxObjectNumber ? number : 0;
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
