// The character, byte, case, comparison and field functions: each table row names the fault it
// would catch.
#include "framework/text/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace fw {
namespace {

// "é" and "€" in UTF-8, and a lone byte that is not UTF-8.
const std::string e = "\xC3\xA9";
// A lone 0xFF byte can never occur in UTF-8, so the cases below treat it as a one-byte character.
const std::string euro = "\xE2\x82\xAC";
const std::string bad = "\xFF";

// Len counts each well-formed UTF-8 sequence as one character. It counts each byte of a malformed
// sequence as one character: truncated, overlong, an encoded surrogate, above U+10FFFF, or a stray
// continuation byte. So "\xED\xA0\x80" gives 3, and "\x80" followed by é gives 2.
TEST(TextLen, CountsCharactersAndBytes) {
    struct Case {
        const char* name;
        std::string s;
        int chars;
    };
    // "abcdefgh" + é + "abcdefg" is 8 + 1 + 7 = 16 characters, with the two-byte é landing right
    // after a full block of eight ASCII bytes. The 1001-byte text is 125 such blocks and then one
    // more byte.
    const Case cases[] = {
        {"empty", "", 0},
        {"ascii", "hello", 5},
        {"long ascii takes the eight-byte path", std::string(1000, 'a') + "b", 1001},
        {"two-byte character counts once", "caf" + e, 4},
        {"three-byte character counts once", euro + "5", 2},
        {"four-byte character counts once", "\xF0\x9F\x98\x80!", 2},
        {"lone invalid byte counts once", "a" + bad + "b", 3},
        {"truncated sequence: each byte is a character", "\xE2\x82", 2},
        {"overlong form is not a character", "\xC0\xAF", 2},
        {"encoded surrogate is not a character", "\xED\xA0\x80", 3},
        {"past U+10FFFF is not a character", "\xF4\x90\x80\x80", 4},
        {"stray continuation byte counts once", "\x80" + e, 2},
        {"non-ASCII right after eight ASCII bytes", "abcdefgh" + e + "abcdefg", 16},
        {"embedded NUL is a character", std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure from the checks that follow; otherwise
        // every row would fail on the same source line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Len(c.s), c.chars);
        // LenB is the raw byte count whatever the bytes hold. The NUL in "a\0b" is counted only
        // because that case is built with an explicit length of 3.
        EXPECT_EQ(LenB(c.s), static_cast<int>(c.s.size()));
    }
}

TEST(TextSubstrings, LeftRightMidClampAtBothEnds) {
    // Byte layout of s: a (1), é (2), b (1), € (3), c (1). Character positions are 1-based.
    const std::string s = "a" + e + "b" + euro + "c";  // 5 characters, 8 bytes
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    // Counts of 0 or less give empty text, starts of 0 or less read as 1, and anything past the
    // end is clamped to what remains. Mid(s, 4, 10) starts at € and only € and c remain. In the
    // last case "\xE2\x82" counts as two characters, so "\xE2\x82" "ab" has four characters and
    // Right 3 keeps "\x82" "ab".
    const Case cases[] = {
        {"Left counts characters, not bytes", Left(s, 2), "a" + e},
        {"Left 0 is empty", Left(s, 0), ""},
        {"Left negative is empty", Left(s, -3), ""},
        {"Left past the end is the whole text", Left(s, 99), s},
        {"Right counts characters", Right(s, 2), euro + "c"},
        {"Right 0 is empty", Right(s, 0), ""},
        {"Right negative is empty", Right(s, -1), ""},
        {"Right past the end is the whole text", Right(s, 6), s},
        {"Mid from the first character", Mid(s, 1), s},
        {"Mid from a middle character", Mid(s, 3), "b" + euro + "c"},
        {"Mid start 0 reads as 1", Mid(s, 0, 2), "a" + e},
        {"Mid negative start reads as 1", Mid(s, -5, 1), "a"},
        {"Mid just past the end is empty", Mid(s, 6), ""},
        {"Mid far past the end is empty", Mid(s, 600, 3), ""},
        {"Mid count past the end is shorter", Mid(s, 4, 10), euro + "c"},
        {"Mid count 0 is empty", Mid(s, 2, 0), ""},
        {"Mid negative count is empty", Mid(s, 2, -1), ""},
        {"Mid of empty text", Mid("", 1, 1), ""},
        {"Mid with an invalid byte as one character", Mid("x" + bad + "y", 2, 1), bad},
        {"Mid on a long ASCII text", Mid(std::string(20, 'a') + "XY", 21, 1), "X"},
        {"Right after invalid bytes", Right("\xE2\x82" "ab", 3), "\x82" "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Byte positions in s are: 1 'a', 2 0xC3, 3 0xA9, 4 'b'. So MidB(s, 2, 2) takes bytes 2 and 3,
// which is é again, while LeftB(s, 2) splits é and RightB(s, 2) takes its second byte.
TEST(TextSubstrings, ByteFormsCountBytes) {
    const std::string s = "a" + e + "b";  // 4 bytes
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {"LeftB may cut a character", LeftB(s, 2), "a\xC3"},
        {"LeftB negative", LeftB(s, -1), ""},
        {"LeftB past the end", LeftB(s, 10), s},
        {"RightB", RightB(s, 2), "\xA9" "b"},
        {"RightB past the end", RightB(s, 10), s},
        {"MidB", MidB(s, 2, 2), e},
        {"MidB start 0 reads as 1", MidB(s, 0, 1), "a"},
        {"MidB past the end", MidB(s, 5), ""},
        {"MidB count past the end", MidB(s, 3, 100), "\xA9" "b"},
        {"MidB keeps NUL bytes", MidB(std::string("a\0b", 3), 2, 1), std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Character positions in s are é 1, a 2, b 3, c 4, € 5, A 6, B 7, C 8; results are 1-based and 0
// means no match. InStr(4, s, "abc") passes the lowercase run at 2 and matches "ABC" at 6 by
// folding ASCII case. Start 9 is past the eighth character, so nothing is found.
TEST(TextInStr, FindsCharacterPositionsIgnoringAsciiCase) {
    const std::string s = e + "abc" + euro + "ABC";  // é a b c € A B C
    struct Case {
        const char* name;
        int got;
        int expected;
    };
    // Each 0xFF counts as one character, so z in bad + bad + "z" is character 3. Sixteen x's
    // followed by yz put "YZ" at 17, a match ending on the text's last byte.
    const Case cases[] = {
        {"position counts characters", InStr(s, "b"), 3},
        {"ignores ASCII case", InStr(s, "BC"), 3},
        {"after a multi-byte character", InStr(s, euro), 5},
        {"start skips an earlier match", InStr(4, s, "abc"), 6},
        {"start at the match", InStr(2, s, "a"), 2},
        {"start 0 reads as 1", InStr(0, s, e), 1},
        {"negative start reads as 1", InStr(-7, s, "c"), 4},
        {"start past the end", InStr(9, s, "c"), 0},
        {"start far past the end", InStr(1000, s, "c"), 0},
        {"last character found from its own start", InStr(8, s, "c"), 8},
        {"missing gives 0", InStr(s, "x"), 0},
        {"empty find gives 0", InStr(s, ""), 0},
        {"find in empty text", InStr("", "a"), 0},
        {"find longer than text", InStr("ab", "abc"), 0},
        {"non-ASCII case is not folded", InStr(e, "\xC3\x89"), 0},
        {"position after an invalid byte", InStr(bad + bad + "z", "Z"), 3},
        {"match at the very end", InStr("xxxxxxxxxxxxxxxxyz", "YZ"), 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// InStrB gives 1-based byte positions and compares bytes exactly. "BC" is found in "abcABC" only
// at byte 5, and x after the two-byte é is byte 3. Start 5 lies past the 4-byte "abab", giving 0.
TEST(TextInStr, ByteFormIsExact) {
    EXPECT_EQ(InStrB("abcABC", "BC"), 5) << "InStrB must not fold case";
    EXPECT_EQ(InStrB(e + "x", "x"), 3) << "InStrB counts bytes";
    EXPECT_EQ(InStrB(3, "abab", "ab"), 3);
    EXPECT_EQ(InStrB(0, "abab", "ab"), 1);
    EXPECT_EQ(InStrB(5, "abab", "b"), 0);
    EXPECT_EQ(InStrB("abc", ""), 0);
    EXPECT_EQ(InStrB(std::string("a\0b", 3), std::string(1, '\0')), 2) << "NUL bytes are searchable";
}

// Asc gives -1 for empty text. Otherwise it gives the first character's code point, or the byte's
// own value when that byte starts no valid character. Chr encodes UTF-8 and gives empty text for
// negatives, values past 0x10FFFF and surrogates. AscB and ChrB work on single bytes, so ChrB
// accepts only 0 to 255.
TEST(TextCodes, AscChrAndTheirByteForms) {
    EXPECT_EQ(Asc(""), -1);
    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Asc(e + "x"), 0xE9) << "Asc decodes the first character";
    EXPECT_EQ(Asc(euro), 0x20AC);
    EXPECT_EQ(Asc(bad), 0xFF) << "an invalid byte gives its own value";
    EXPECT_EQ(Asc(std::string(1, '\0')), 0);
    EXPECT_EQ(Chr(13), "\r");
    EXPECT_EQ(Chr(0xE9), e);
    EXPECT_EQ(Chr(0x20AC), euro);
    EXPECT_EQ(Chr(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Chr(129), "\xC2\x81") << "code points above 127 are UTF-8, both bytes >= 128";
    EXPECT_EQ(Chr(-1), "");
    EXPECT_EQ(Chr(0x110000), "");
    EXPECT_EQ(Chr(0xD800), "") << "a surrogate is no character";
    EXPECT_EQ(AscB(""), -1);
    EXPECT_EQ(AscB(e), 0xC3);
    EXPECT_EQ(ChrB(129), "\x81");
    EXPECT_EQ(ChrB(0), std::string(1, '\0'));
    EXPECT_EQ(ChrB(256), "");
    EXPECT_EQ(ChrB(-1), "");
}

// Uppercase and Lowercase map ASCII letters and the Latin-1 letters both ways and copy every other
// byte unchanged. That covers the neighbours of A-Z and a-z, the two sign characters, sharp s,
// invalid bytes and other scripts. Titlecase raises a letter that follows a non-letter and lowers
// the rest. A letter after a digit, or after an apostrophe inside a word, is not a word start, so
// "3RD" becomes "3rd" and "don't" keeps its t.
TEST(TextCase, UpperLowerTitle) {
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII upper", Uppercase("Hello, World 1"), "HELLO, WORLD 1"},
        {"ASCII lower", Lowercase("Hello, World 1"), "hello, world 1"},
        {"the bytes around the ASCII letters stay (upper)", Uppercase("@AZ[`az{"), "@AZ[`AZ{"},
        {"the bytes around the ASCII letters stay (lower)", Lowercase("@AZ[`az{"), "@az[`az{"},
        {"Latin-1 upper", Uppercase("\xC3\xA9t\xC3\xA9 \xC3\xBF"), "\xC3\x89T\xC3\x89 \xC5\xB8"},
        {"Latin-1 lower", Lowercase("\xC3\x89T\xC3\x89 \xC5\xB8"), "\xC3\xA9t\xC3\xA9 \xC3\xBF"},
        {"division and multiplication signs are no letters", Uppercase("\xC3\xB7\xC3\x97"), "\xC3\xB7\xC3\x97"},
        {"sharp s stays", Uppercase("stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E"},
        {"invalid bytes pass unchanged", Uppercase("a\xC3" "b\xFF"), "A\xC3" "B\xFF"},
        {"other scripts pass unchanged", Uppercase("\xD0\xB4" + euro), "\xD0\xB4" + euro},
        {"title: each word", Titlecase("the QUICK brown fox"), "The Quick Brown Fox"},
        {"title: after punctuation", Titlecase("jean-luc (bob)"), "Jean-Luc (Bob)"},
        {"title: apostrophe inside a word", Titlecase("don't 'quote'"), "Don't 'Quote'"},
        {"title: digits do not start a word", Titlecase("3RD floor"), "3rd Floor"},
        {"title: Latin-1 letters", Titlecase("\xC3\xA9LAN \xC3\xA0 paris"), "\xC3\x89lan \xC3\x80 Paris"},
        {"title: empty", Titlecase(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Only space and tab are trimmed. CR, LF and the two-byte non-breaking space stay, so "\r= 1 "
// loses only its trailing blank.
TEST(TextTrim, RemovesBlanksAndTabsOnly) {
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {"both ends", Trim(" \t a b \t "), "a b"},
        {"line ends are kept, so a leading CR still hides an expression", Trim("\r= 1 "), "\r= 1"},
        {"all blanks", Trim(" \t "), ""},
        {"empty", Trim(""), ""},
        {"LTrim keeps the end", LTrim("  a  "), "a  "},
        {"RTrim keeps the start", RTrim("  a  "), "  a"},
        {"non-breaking space is not a blank", Trim("\xC2\xA0" "a"), "\xC2\xA0" "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Equals compares lengths and folds only A-Z onto a-z. Compare folds the same way but orders by
// unsigned byte: 'z' (0x7A) sorts before é's lead byte 0xC3, and "10" sorts before "9" because '1'
// < '9'.
TEST(TextCompare, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(Equals("endobj", "ENDOBJ"));
    EXPECT_TRUE(Equals("", ""));
    EXPECT_FALSE(Equals("abc", "abcd")) << "a prefix is not equal";
    EXPECT_FALSE(Equals(e, "\xC3\x89")) << "only ASCII letters fold";
    EXPECT_FALSE(Equals("a", std::string("a\0", 2))) << "NUL is a byte like any other";
    // Every pair of bytes, at each place of texts of several lengths (texts are compared several
    // bytes at a time), against folding byte by byte: letters match their other case, no other
    // byte matches another.
    const auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // Lengths 1, 3, 5, 8 and 11 fall below, at and past eight bytes. Their 28 positions times
    // 65,536 byte pairs make 1,835,008 calls. The other bytes are 'x' in one text and 'X' in the
    // other, so every check also folds outside the varied byte. ASSERT_EQ stops at the first
    // mismatch rather than reporting up to millions of failures.
    for (const std::size_t length : {1, 3, 5, 8, 11}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int p = 0; p < 256; ++p) {
                for (int q = 0; q < 256; ++q) {
                    std::string a(length, 'x');
                    std::string b(length, 'X');
                    a[at] = static_cast<char>(p);
                    b[at] = static_cast<char>(q);
                    ASSERT_EQ(Equals(a, b), fold(p) == fold(q)) << p << " and " << q << " at " << at << " of " << length;
                }
            }
        }
    }
    // Compare gives 0 for texts that are equal after folding and a negative value when the first
    // sorts earlier. A prefix sorts first, so both "ab" and "AB" come before "abc".
    EXPECT_EQ(Compare("apple", "APPLE"), 0);
    EXPECT_LT(Compare("Apple", "banana"), 0) << "case must not order A before b by byte value";
    EXPECT_GT(Compare("b", "A"), 0);
    EXPECT_LT(Compare("ab", "abc"), 0);
    EXPECT_GT(Compare("abc", "AB"), 0);
    EXPECT_LT(Compare("z", e), 0) << "non-ASCII sorts after ASCII (unsigned bytes)";
    EXPECT_LT(Compare("10", "9"), 0) << "text order, no numeric comparison";
}

// Replace changes only the first match, and ReplaceAll changes every non-overlapping match from
// the left; both match ASCII case-insensitively, so ".PDF" matches ".pdf". Scanning resumes after
// the inserted text, so "a" to "aa" on "aa" gives four a's. "aa" to "b" on "aaa" leaves the third
// a. An empty find returns the text as it is.
TEST(TextReplace, FirstAndAllIgnoringCase) {
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {"first only", Replace("a.PDF.pdf", ".pdf", ".done"), "a.done.pdf"},
        {"all", ReplaceAll("a.PDF.pdf", ".pdf", "!"), "a!!"},
        {"no match leaves text", ReplaceAll("abc", "x", "y"), "abc"},
        {"empty find leaves text", ReplaceAll("abc", "", "y"), "abc"},
        {"replacement containing the find does not loop", ReplaceAll("aa", "a", "aa"), "aaaa"},
        {"non-overlapping from the left", ReplaceAll("aaa", "aa", "b"), "ba"},
        {"replace by nothing", ReplaceAll("a-b-c", "-", ""), "abc"},
        {"multi-byte find", ReplaceAll("5" + euro + " 6" + euro, euro, " EUR"), "5 EUR 6 EUR"},
        {"empty text", Replace("", "a", "b"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(TextReplace, ReplaceAllOnALargeTextIsLinear) {
    // A quadratic ReplaceAll takes minutes here; a linear one takes milliseconds.
    const std::string big(4'000'000, 'a');
    // Every one of the 4,000,000 bytes matches and becomes two bytes, giving 8,000,000.
    const std::string result = ReplaceAll(big, "a", "bc");
    ASSERT_EQ(result.size(), 8'000'000u);
    EXPECT_EQ(result.substr(0, 4), "bcbc");
    EXPECT_EQ(Len(big), 4'000'000);
}

TEST(TextFields, NthFieldAndCountFields) {
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    // NthField splits at every separator, matched ignoring ASCII case, and numbers fields from 1.
    // Numbers below 1 or past the last field give empty text. An empty separator leaves the whole
    // text as field 1.
    const Case cases[] = {
        {"first field", NthField("a b c", " ", 1), "a"},
        {"last field", NthField("a b c", " ", 3), "c"},
        {"past the last field", NthField("a b c", " ", 4), ""},
        {"field 0", NthField("a b c", " ", 0), ""},
        {"negative field", NthField("a b c", " ", -1), ""},
        {"consecutive separators give empty fields", NthField("a;;c", ";", 2), ""},
        {"after an empty field", NthField("a;;c", ";", 3), "c"},
        {"separator ignores case", NthField("1x2X3", "x", 3), "3"},
        {"multi-character separator", NthField("a<>b<>c", "<>", 2), "b"},
        {"empty separator: whole text is field 1", NthField("a b", "", 1), "a b"},
        {"empty separator: no field 2", NthField("a b", "", 2), ""},
        {"empty text field 1", NthField("", ";", 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // CountFields is one more than the number of non-overlapping separators. "a;;" has two and
    // gives 3. "aaaa" split on "aa" finds separators at bytes 1 and 3, leaving three empty fields.
    EXPECT_EQ(CountFields("", ";"), 1) << "an empty text has one field";
    EXPECT_EQ(CountFields("a;b;c", ";"), 3);
    EXPECT_EQ(CountFields("a;;", ";"), 3) << "trailing separators give empty fields";
    EXPECT_EQ(CountFields("aXbxc", "x"), 3);
    EXPECT_EQ(CountFields("abc", ""), 1);
    EXPECT_EQ(CountFields("aaaa", "aa"), 3) << "separators do not overlap";
}

}  // namespace
}  // namespace fw
