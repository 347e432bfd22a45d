// Finding an object's end through a small reading window must give what walking the whole object
// gives, whatever the window's size and wherever tokens fall across its edges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "framework/BinaryStream.h"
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
    for (std::size_t window : {1, 2, 3, 5, 8, 13, 31, 64, 4096}) {
        scanner.SetInitialWindow(window);
        const PDFObjectScanner::Extent got = scanner.Measure(0, static_cast<std::int64_t>(text.size()));
        ASSERT_EQ(got.length, whole.length) << "window " << window << " text " << testing::PrintToString(text);
        ASSERT_EQ(got.appendLineEnd, whole.appendLineEnd) << "window " << window;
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

}  // namespace
}  // namespace quillark
