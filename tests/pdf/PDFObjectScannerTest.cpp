// Finding an object's end through a small reading window must give what walking the whole object
// gives, whatever the window's size and wherever tokens fall across its edges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFSource.h"

namespace quillark {
namespace {

using namespace std::string_literals;

fw::String Fetch(int n) {
    if (n == 12) return "12 0 obj 5 endobj\r\n";
    if (n == 13) return "13 0 obj\n  1000000 endobj";
    return {};
}

void ExpectSameExtent(const std::string& text) {
    const PDFObjectScanner::Extent whole = PDFObjectScanner::MeasureText(text, Fetch);
    PDFSource source(fw::BinaryStream::FromBytes(text));
    PDFObjectScanner scanner(source, Fetch);
    // Object 4's header, when the text has it, is read apart from the walk and not walked again.
    const bool header = PDFObjectScanner::HeaderGeneration(text.substr(0, 64), 4) >= 0;
    for (int number : {0, 4}) {
        if (number == 4 && !header) continue;
        for (std::size_t window : {1, 2, 3, 5, 8, 13, 31, 64, 4096}) {
            scanner.SetInitialWindow(window);
            const PDFObjectScanner::Extent got = scanner.Measure(0, static_cast<std::int64_t>(text.size()), number);
            ASSERT_EQ(got.length, whole.length)
                << "window " << window << " number " << number << " text " << testing::PrintToString(text);
            ASSERT_EQ(got.appendLineEnd, whole.appendLineEnd) << "window " << window << " number " << number;
        }
    }
}

TEST(ObjectScanner, WorkedObjects) {
    const std::string objects[] = {
        "4 0 obj\r<< /Length 5 >>\rstream\r\nHELLO\rendstream\rendobj\r\n",
        "4 0 obj\n<< /Length 12 0 R >>\nstream\nendobendstream\nendobj\n\n5 0 obj",
        "4 0 obj << /Length 13 0 R >> stream\nshort endstream endobj trailing bytes",
        "4 0 obj << /Length1 3 >> stream\nendobj\nendstream endobj  ",
        "4 0 obj << /Length 0 >> stream\nHELLO endstream\nendobj xx",
        "4 0 obj (a \\) endobj ( \\053 ) endobj) endobj\r\n",
        "4 0 obj % endobj in a comment\r\n 7 ENDOBJ\n\n",
        "4 0 obj << /A << /B [1 (x]) 2] >> >> endobj",
        "4 0 obj <4E6F endobj>> endobj\r\n\r\n",
        "4 0 obj " + std::string(200, ' ') + "endobj" + std::string(200, '\n'),
        "4 0 obj\n<< /Length 10 /Filter /FlateDecode >>\nstream\n\0\0\0\0\0\0\0\0\0\0\nendstream\nendobj\n\n"s,
        "4 0 obj << /Length 3 >>stream\rabcendstream endobj\n\n",
        // "endobj" with one, two or no bytes after it, and one inside a string before the end.
        "4 0 obj 5 endobj\n",
        "4 0 obj 5 endobj\r\n",
        "4 0 obj 5 EndObj",
        "4 0 obj 5 endob",
        "4 0 obj (endobj) 6 endobj\n",
        "4 0 obj (x) endobjendobj\n",
        "4 0 obj\n<< /Length 6 >>\nstream\nendobj\nendstream\nendobj\n",
        "no object at all, just bytes",
        "x",
        "endobj",
    };
    for (const std::string& object : objects) ExpectSameExtent(object);
}

TEST(ObjectScanner, RandomFragments) {
    const std::string fragments[] = {"1 0 obj", " ", "\r\n", "\n", "\r", "<< /Length 5 >>", "<< /Length 12 0 R >>",
                                     "<< /Length 13 0 R >>", "/Length 2", "stream\r\n", "stream\n", "stream",
                                     "HELLO", "endstream", "endobj", "(a\\)b", "(", ")", "\\", "\\053", "%c\n",
                                     "<4E", ">", ">>", "<<", "[", "]", "/Length", "/Length1 3", "\0"s, "xyz",
                                     "12 0 R", "-4"};
    std::mt19937 random(20240613);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) text += fragments[random() % std::size(fragments)];
        ExpectSameExtent(text);
    }
}

// Tokens longer than any window are stepped over in windows; they must end where the lexer ends
// them, also when a pair of brackets or an escape falls across two windows.
TEST(ObjectScanner, TokensLongerThanAnyWindow) {
    const std::string run(70000, 'a');
    std::string brackets;  // nested pairs at every offset, so that some straddle a window edge
    for (int i = 0; i < 9000; ++i) brackets += (i % 3 == 0) ? "<<x" : (i % 3 == 1) ? "y>>" : "<z>";
    std::string singles;  // angles one byte apart: no pairs
    for (int i = 0; i < 9000; ++i) singles += (i % 2) ? "a<b<c" : "d>e>f";
    std::string escapes;
    for (int i = 0; i < 20000; ++i) escapes += (i % 2) ? "\\(" : "\\)";
    const std::string tokens[] = {
        std::string(70000, ' '),
        std::string(70000, '\0') + "\r\n",
        "%" + run + "\r\n",
        "%" + run + "\r",
        "(" + run + "(" + escapes + ")" + run + ")",
        "(\\(" + escapes + run,
        "<<" + brackets + " >>",
        "<< <<" + brackets + ">> >>",
        // Lone and mixed angles, pairs that a byte between undoes, and runs of them.
        "<< <" + run + "> >" + run + "<>><<" + run + "> >> >>",
        "<<" + std::string(70001, '<') + std::string(70003, '>'),
        "<<" + std::string(35000, '>') + "<" + run + ">",
        "<< " + run + "<\n<" + run + ">\n>" + run + ">>",
        // "endobj" inside: a dictionary ended early would end the object there.
        "<<" + singles + " endobj " + singles + " >>",
        "<< <" + run + "> > endobj <" + run + "<>><< endobj" + run + "> >> >>",
        "[" + run + "[" + run + "]" + run + "]",
        "<" + std::string(70000, 'F') + ">",
        "<" + std::string(70000, 'F') + "(",
        "/" + run,
        run,
    };
    for (const std::string& token : tokens) {
        for (const std::string& tail : {" endobj\r\n"s, " endobj junk that follows"s, ""s, " stream\r\nendobj xx"s}) {
            SCOPED_TRACE(token.substr(0, 8) + " " + testing::PrintToString(tail));
            const std::string text = "4 0 obj " + token + tail;
            const PDFObjectScanner::Extent whole = PDFObjectScanner::MeasureText(text, Fetch);
            PDFSource source(fw::BinaryStream::FromBytes(text));
            PDFObjectScanner scanner(source, Fetch);
            for (std::size_t window : {std::size_t{5}, std::size_t{4096}, PDFObjectScanner::kDefaultInitialWindow}) {
                scanner.SetInitialWindow(window);
                const auto got = scanner.Measure(0, static_cast<std::int64_t>(text.size()), 4);
                EXPECT_EQ(got.length, whole.length) << "window " << window;
                EXPECT_EQ(got.appendLineEnd, whole.appendLineEnd) << "window " << window;
            }
        }
    }
}

// A dictionary or array ends where it ends: a closer and an "endobj" inside one of its strings or
// comments end neither it nor the object, read whole or window by window, short or long.
TEST(ObjectScanner, ContainersHideWhatTheirStringsHold) {
    const std::string run(70000, 'a');
    std::string escapes;
    for (int i = 0; i < 20000; ++i) escapes += (i % 2) ? "\\(" : "\\)";
    const std::string tokens[] = {
        "<< /T (a >> endobj b) >>",
        "<< /T (a (>>) endobj) /A [(]) endobj] >>",
        "[ (x] endobj) <41 42> ]",
        "<< /V <41>>> % >> endobj\n>>",
        "<< /S (" + run + ">> endobj" + run + ") >>",
        "<< /S (" + escapes + ">> endobj" + run + ") >>",
        "[ (" + run + "] endobj ]" + run + ") ]",
        "<< % " + run + ">> endobj\r >>",
        "<< /H <" + std::string(70000, 'F') + " 41>> /A (>> endobj) >>",
    };
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token.substr(0, 24));
        const std::string text = "4 0 obj " + token + " endobj\r\n";
        const std::int64_t expected = static_cast<std::int64_t>(text.size()) - 2;
        EXPECT_EQ(PDFObjectScanner::MeasureText(text, Fetch).length, expected);
        PDFSource source(fw::BinaryStream::FromBytes(text));
        PDFObjectScanner scanner(source, Fetch);
        for (std::size_t window : {std::size_t{5}, std::size_t{4096}, PDFObjectScanner::kDefaultInitialWindow}) {
            scanner.SetInitialWindow(window);
            EXPECT_EQ(scanner.Measure(0, static_cast<std::int64_t>(text.size()), 4).length, expected) << "window " << window;
        }
    }
}

// A stream length that only a read from the object's start settles: its dictionary is longer than
// the window, or the window has moved on by the time "stream" is reached.
TEST(ObjectScanner, LengthSettledFromTheObjectsStart) {
    const std::string pad(100000, ' ');
    const std::string texts[] = {
        "4 0 obj << /Pad (" + std::string(100000, 'p') + ") /Length 5 >> stream\nHELLO endstream endobj\r\nxx",
        "4 0 obj << /Length 5 /Pad (" + std::string(100000, 'p') + ") >> stream\nHELLO endstream endobj\r\nxx",
        "4 0 obj << /Length 12 0 R >>" + pad + "stream\nHELLOendobj endstream endobj\r\nxx",
        "4 0 obj << /A (>>) /Length 5 >>" + pad + "stream\nendobjendstream endobj\r\nxx",
    };
    for (const std::string& text : texts) ExpectSameExtent(text);
}

TEST(ObjectScanner, HeldBytesAndLongObjects) {
    std::string data(200000, 'd');
    const std::string text = "9 0 obj << /Length 200000 >> stream\n" + data + "\nendstream endobj\r\n";
    PDFSource source(fw::BinaryStream::FromBytes(text));
    PDFObjectScanner scanner(source, Fetch);
    const auto extent = scanner.Measure(0, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(extent.length, static_cast<std::int64_t>(text.size()) - 2);
    EXPECT_TRUE(extent.appendLineEnd);  // two bytes after "endobj": cut, and CR LF of its own
    EXPECT_FALSE(scanner.Held(extent.length).has_value());  // only windows of it were read
    const auto small = scanner.Measure(0, 20);
    ASSERT_TRUE(scanner.Held(small.length).has_value());
    EXPECT_EQ(*scanner.Held(small.length), text.substr(0, 20));
}

TEST(ObjectScanner, HeaderShapes) {
    struct Case {
        std::string text;
        int number;
        int generation;  // -1: not that object's header
    };
    const Case cases[] = {
        {"12 0 obj", 12, 0},
        {"12 3 obj<<", 12, 3},
        {" \r\n12\t0\fobj\n", 12, 0},
        {"012 00 obj ", 12, 0},
        {"12 0 OBJ ", 12, 0},
        {"12 99999 obj ", 12, 0},  // no valid generation: read as 0
        {"12 0 obj/Type", 12, 0},
        {"12 0 obj{", 12, -1},     // "{" does not end a token
        {"12 0 objx ", 12, -1},
        {"13 0 obj ", 12, -1},
        {"12 0 % c\n obj ", 12, 0},  // a comment is white space
        {"12 0 % c obj ", 12, -1},   // ... to its line's end
        {"12/0 obj ", 12, -1},
        {"12 0", 12, -1},
        {"12 0 ", 12, -1},
        {"+12 0 obj ", 12, -1},
        {"1000000000000000012 0 obj ", 12, -1},
        {"0000000000000000000012 0 obj ", 12, 0},  // leading zeros past the fast path's digits
        {"12 0000000000000000000003 obj ", 12, 3},
    };
    for (const Case& c : cases) {
        std::int64_t end = -1;
        EXPECT_EQ(PDFObjectScanner::HeaderGeneration(c.text, c.number, &end), c.generation)
            << testing::PrintToString(c.text);
        if (c.generation >= 0) {
            EXPECT_EQ(c.text.substr(static_cast<std::size_t>(end) - 3, 3).size(), 3u);
            EXPECT_TRUE(PDFLexer::KeywordEquals(c.text.substr(static_cast<std::size_t>(end) - 3, 3), "obj"))
                << testing::PrintToString(c.text);
        }
    }
}

// A measure tells where the header ends only when the header has the usual shape, for readers
// that take the text after it as the object's first token without reading the header again.
TEST(ObjectScanner, MeasureTellsWhereAPlainHeaderEnds) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"12 0 obj\n<< /A 1 >>\nendobj\n", 8},
        {" \r\n12\t0\fOBJ<</A 1>> endobj\n", 11},
        {"12 0 obj", 8},
        // Too many digits for the usual reading: read by the lexer.
        {"0000000000000000000012 0 obj << >> endobj\n", 0},
        {"12 0000000000000000000003 obj << >> endobj\n", 0},
    };
    for (const auto& [text, plainEnd] : cases) {
        PDFSource source(fw::BinaryStream::FromBytes(text));
        PDFObjectScanner scanner(source, Fetch);
        const PDFObjectScanner::Extent extent = scanner.Measure(0, static_cast<std::int64_t>(text.size()), 12);
        EXPECT_FALSE(extent.damaged) << testing::PrintToString(text);
        EXPECT_EQ(extent.plainHeaderEnd, plainEnd) << testing::PrintToString(text);
    }
}

TEST(ObjectScanner, ReadAheadServesObjectsInAnyOrder) {
    // Objects of many sizes, some larger than the read-ahead, measured in file order (served
    // from bytes read ahead) and backwards (each read where it lies): the same bytes either way.
    std::string text;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (int n = 1; n <= 60; ++n) {
        const std::int64_t start = static_cast<std::int64_t>(text.size());
        const std::size_t size = static_cast<std::size_t>((n * 7919) % 40000) + (n % 13 == 0 ? 300000 : 0);
        text += std::to_string(n) + " 0 obj\n<< /Length " + std::to_string(size) + " >>\nstream\n" +
                std::string(size, static_cast<char>('a' + n % 26)) + "\nendstream\nendobj\n";
        spans.emplace_back(start, static_cast<std::int64_t>(text.size()) - start);
    }
    PDFSource source(fw::BinaryStream::FromBytes(text));
    PDFObjectScanner scanner(source, Fetch);
    auto check = [&](int n) {
        const auto [start, length] = spans[static_cast<std::size_t>(n - 1)];
        const auto extent = scanner.Measure(start, length, n);
        ASSERT_EQ(extent.length, length) << n;
        ASSERT_FALSE(extent.damaged) << n;
        const auto held = scanner.Held(extent.length);
        if (held) {
            ASSERT_EQ(*held, std::string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length))) << n;
        }
    };
    for (int n = 1; n <= 60; ++n) check(n);
    for (int n = 60; n >= 1; --n) check(n);
    for (int n = 1; n <= 60; n += 7) check(n);
}

}  // namespace
}  // namespace quillark
