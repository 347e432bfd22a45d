// User text quoted in a message: cut to a readable length at a character boundary, with bytes
// that are not UTF-8 and control characters shown as the replacement character.
#include "shared/MessageText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/text/Text.h"
#include "framework/text/TextUtf8.h"

namespace quillark {
namespace {

// The replacement character in UTF-8; the cases below expect one of these for each byte that is
// not part of a valid sequence and for each control character, so "\xC0\xAF" gives two and NUL
// gives one.
const std::string R = "\xEF\xBF\xBD";  // the replacement character
// The ellipsis counts as one character inside the limit, so "0123456789A" at 10 keeps nine
// characters and adds it.
const std::string E = "\xE2\x80\xA6";  // the ellipsis

// The limit counts characters, not bytes: four two-byte letters at 3 keep two letters plus the
// ellipsis, and "Annual report 2023" at 15 keeps 14 characters, drops the trailing blank and ends
// "report" plus the ellipsis.
TEST(MessageText, CutsLongTextAndReplacesWhatCannotBeShown) {
    struct Case {
        const char* name;
        std::string text;
        int max;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"short text as it is", "FOO", 10, "FOO"},
        {"empty text", "", 10, ""},
        {"exactly the length: no ellipsis", "0123456789", 10, "0123456789"},
        {"one past the length: cut, ellipsis within it", "0123456789A", 10, "012345678" + E},
        {"long text", std::string(5000, 'x'), 40, std::string(39, 'x') + E},
        {"a blank before the cut goes", "Annual report 2023", 15, "Annual report" + E},
        {"UTF-8 letters kept", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84", 10, "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84"},
        {"two-byte letter at the cut is kept whole", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9" + E},
        {"four-byte letter at the cut is dropped whole", "ab\xF0\x9F\x93\x84\xF0\x9F\x93\x84", 3, "ab" + E},
        {"three-byte letter just inside the cut", "a\xE2\x82\xAC" "bc", 3, "a\xE2\x82\xAC" + E},
        {"stray high bytes", "\xFF\xFE" "A\x80", 10, R + R + "A" + R},
        {"a sequence cut short at the end", "x\xE2\x82", 10, "x" + R + R},
        {"overlong form", "\xC0\xAF", 10, R + R},
        {"surrogate", "\xED\xA0\x80", 10, R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 10, R + R + R + R},
        {"replaced bytes count toward the length", "\xFF\xFF\xFF\xFF\xFF", 3, R + R + E},
        {"tab, line ends, NUL and DEL", std::string("a\tb\nc\rd\0e\x7F", 10), 20,
         "a" + R + "b" + R + "c" + R + "d" + R + "e" + R},
        {"C1 control (NEL) and line separator", "a\xC2\x85" "b\xE2\x80\xA8" "c", 10, "a" + R + "b" + R + "c"},
        {"no-break space is a letter, not a control", "a\xC2\xA0" "b", 10, "a\xC2\xA0" "b"},
    };
    for (const Case& c : cases) {
        // The case name appears in any failure message, so a failing row in the table can be
        // identified.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageText::UserText(c.text, c.max), c.expected);
    }
}

// Whatever the bytes, the quote is well-formed UTF-8, free of control characters and no longer
// than asked.
TEST(MessageText, AnyBytesGiveAShortShowableQuote) {
    std::string everyByte;
    // All 256 byte values in order: every control byte, every continuation byte and every lead
    // byte.
    for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
    // Reversed, continuation bytes come before the lead bytes that could start them.
    std::string reversed(everyByte.rbegin(), everyByte.rend());
    for (const std::string& bytes : {everyByte, reversed, everyByte + everyByte}) {
        // 1 leaves room for little beyond the ellipsis, and 1000 exceeds the 512 bytes of the
        // longest input, which exercises the uncut path.
        for (int max : {1, 7, 40, 1000}) {
            const std::string shown = MessageText::UserText(bytes, max);
            EXPECT_LE(fw::Len(shown), max);
            // Walks the result one character at a time so that each code point can be checked.
            for (std::size_t i = 0; i < shown.size();) {
                const std::size_t length = fw::utf8::CharLength(shown, i);
                const auto lead = static_cast<unsigned char>(shown[i]);
                // A length of 1 on a byte of 0x80 or above would be a byte that starts no valid
                // sequence.
                ASSERT_FALSE(length == 1 && lead >= 0x80) << "a stray byte at " << i;
                const std::uint32_t c = fw::utf8::DecodeAt(shown, i, length);
                // Only 0x20 to 0x7E and 0xA0 upward pass, so C0 controls, DEL and C1 controls all
                // fail here; ASSERT stops at the first one found.
                ASSERT_TRUE(c >= 0xA0 || (c >= 0x20 && c < 0x7F)) << "a control character at " << i;
                i += length;
            }
        }
    }
}

}  // namespace
}  // namespace quillark
