/*
 * Finds where a literal string, a hex string or a comment ends within a window of bytes, testing
 * each byte's class in kClasses. PDFYield is called after each 64 KiB stride, so a string of
 * megabytes does not hold the thread. A literal string's Literal state carries its depth and a
 * pending escape from one window to the next.
 */
#include "pdf/PDFTokenRules.h"

#include <algorithm>

#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// A string or comment can run to megabytes: the scheduler gets a chance every this many bytes.
constexpr std::size_t kYieldStride = std::size_t{1} << 16;

}  // namespace

std::size_t PDFTokenRules::LiteralEnd(std::string_view bytes, std::size_t i, Literal& state) {
    const std::size_t n = bytes.size();
    // This window began just after a backslash, so its first byte is the escaped one and is
    // stepped over without being classed.
    if (state.escaped && i < n) {
        state.escaped = false;
        ++i;
    }
    while (i < n) {
        const std::size_t stop = std::min(n, i + kYieldStride);
        for (; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (!Is(c, kInString)) continue;
            if (c == '\\') {
                // The for loop's ++i then steps over the escaped byte, so "\(" and "\)" never
                // change the depth.
                if (++i >= n) {
                    state.escaped = true;  // the escaped byte begins the next window
                    return std::string_view::npos;
                }
            } else if (c == '(') {
                ++state.depth;
            } else if (state.depth == 0) {
                return i + 1;
            } else {
                --state.depth;
            }
        }
        // There is no yield once the bytes are done, so a short window costs no call.
        if (i < n) PDFYield();
    }
    return std::string_view::npos;
}

PDFTokenRules::HexStop PDFTokenRules::HexEnd(std::string_view bytes, std::size_t i) {
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::size_t stop = std::min(n, i + kYieldStride);
        for (; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            // ">" is tested before kEndsHex, so it closes the string rather than ending it early.
            if (c == '>') return {i + 1, true};
            if (Is(c, kEndsHex)) return {i, false};
        }
        if (i < n) PDFYield();
    }
    return {n, false};
}

std::size_t PDFTokenRules::CommentEnd(std::string_view bytes, std::size_t i) {
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::size_t stop = std::min(n, i + kYieldStride);
        for (; i < stop; ++i)
            if (Is(static_cast<unsigned char>(bytes[i]), kLineEnd)) return i;
        if (i < n) PDFYield();
    }
    return n;
}

}  // namespace quillark
