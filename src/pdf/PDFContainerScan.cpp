/*
 * Finds the brackets of PDF arrays and dictionaries in bytes that may come in pieces, passing over
 * literal strings, hex strings and comments so that their bytes are never taken for brackets. The
 * mode kept between calls says whether the next byte lies inside one of those, so a string or
 * comment cut at a piece's end goes on in the next piece. Find walks plain text with the lexer's
 * structural search, a stride at a time. ContainerEnd counts the nesting of the container's own
 * kind in depth_ until its close at depth zero.
 */
#include "pdf/PDFContainerScan.h"

#include <algorithm>

#include "pdf/PDFLexer.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// A page tree's /Kids can run to megabytes between brackets: the scheduler gets a chance every
// this many bytes of plain text.
constexpr std::size_t kYieldStride = std::size_t{1} << 16;

}  // namespace

std::size_t PDFContainerScan::PassLiteral(std::string_view bytes, std::size_t i) {
    // literal_ carries the string's state across pieces; npos means the string runs past these
    // bytes, so the whole piece is taken and the mode stays Literal.
    const std::size_t end = PDFTokenRules::LiteralEnd(bytes, i, literal_);
    if (end == std::string_view::npos) return bytes.size();
    mode_ = Mode::Plain;
    return end;
}

std::size_t PDFContainerScan::PassHex(std::string_view bytes, std::size_t i) {
    const PDFTokenRules::HexStop stop = PDFTokenRules::HexEnd(bytes, i);
    // The mode stays Hex only when the string is unclosed and its stop reached the end of the
    // bytes, so the next piece goes on inside it.
    if (stop.closed || stop.at < bytes.size()) mode_ = Mode::Plain;
    return stop.at;
}

std::size_t PDFContainerScan::PassComment(std::string_view bytes, std::size_t i) {
    const std::size_t lineEnd = PDFTokenRules::CommentEnd(bytes, i);
    // A comment reaching the end keeps Comment mode for the next piece; otherwise the byte ending
    // its line is passed too.
    if (lineEnd == bytes.size()) return lineEnd;
    mode_ = Mode::Plain;
    return lineEnd + 1;
}

[[gnu::always_inline]] inline PDFContainerScan::Found PDFContainerScan::Find(std::string_view bytes, std::size_t i,
                                                                            Piece piece) {
    const std::size_t n = bytes.size();
    while (i < n) {
        switch (mode_) {
            case Mode::Literal: i = PassLiteral(bytes, i); continue;
            case Mode::Hex: i = PassHex(bytes, i); continue;
            case Mode::Comment: i = PassComment(bytes, i); continue;
            case Mode::Plain: break;
        }
        // For example, with n = 200000 and no structural byte, the search stops at 65536, yields,
        // and goes on from there.
        const std::size_t stop = std::min(n, i + kYieldStride);
        i = PDFLexer::NextStructural(bytes.substr(0, stop), i);
        if (i >= stop) {
            if (stop < n) PDFYield();
            continue;
        }
        switch (bytes[i]) {
            case '(':
                mode_ = Mode::Literal;
                literal_ = {};
                ++i;
                break;
            case '%':
                mode_ = Mode::Comment;
                ++i;
                break;
            case '[': return {Bracket::OpenArray, i};
            case ']': return {Bracket::CloseArray, i};
            case '<':
            case '>': {
                const char c = bytes[i];
                if (i + 1 >= n) {
                    // Its pair, if any, begins the next piece: looked at again from there.
                    if (piece == Piece::More) return {Bracket::None, i};
                    if (c == '<') mode_ = Mode::Hex;  // a hex string cut by the end of the text
                    ++i;
                    break;
                }
                if (bytes[i + 1] == c) return {c == '<' ? Bracket::OpenDictionary : Bracket::CloseDictionary, i};
                if (c == '<') mode_ = Mode::Hex;
                ++i;  // a lone '>' is text, as the lexer takes it inside a container
                break;
            }
            default: ++i; break;  // a lone ')'
        }
    }
    return {Bracket::None, n};
}

PDFContainerScan::Found PDFContainerScan::Next(std::string_view bytes, std::size_t from, Piece piece) {
    return Find(bytes, from, piece);
}

PDFContainerScan::End PDFContainerScan::ContainerEnd(std::string_view bytes, std::size_t from, Piece piece) {
    const bool dictionary = container_ == Container::Dictionary;
    const Bracket open = dictionary ? Bracket::OpenDictionary : Bracket::OpenArray;
    const Bracket close = dictionary ? Bracket::CloseDictionary : Bracket::CloseArray;
    std::size_t i = from;
    for (;;) {
        const Found found = Find(bytes, i, piece);
        // Not closed: `at` is where the scan stopped, the end or a cut "<" or ">", so the caller
        // can go on from there.
        if (found.bracket == Bracket::None) return {false, found.at};
        const std::size_t width = found.bracket == Bracket::OpenDictionary || found.bracket == Bracket::CloseDictionary ? 2 : 1;
        i = found.at + width;
        if (found.bracket == open) {
            ++depth_;
        } else if (found.bracket == close) {
            // Brackets of the other kind leave depth_ alone: from just after the first "[" of
            // "[[]]", the inner "[" makes it 1, its "]" makes it 0, and the last "]" closes.
            if (depth_ == 0) return {true, i};
            --depth_;
        }
    }
}

std::size_t PDFContainerScan::EndInText(std::string_view text, std::size_t at) {
    // A position at anything but "<<" is scanned as an array; an unclosed container gives the
    // text's size.
    const bool dictionary = text.substr(at, 2) == "<<";
    PDFContainerScan scan(dictionary ? Container::Dictionary : Container::Array);
    const End end = scan.ContainerEnd(text, at + (dictionary ? 2 : 1));
    return end.closed ? end.at : text.size();
}

}  // namespace quillark
