// The maps of a text's byte classes are made 16 or 32 bytes a step where the machine allows: each
// search through them must find what a look at the bytes one by one finds, at every position and
// length around the blocks, and every classifier must make the same maps.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PDFByteClasses.h"
#include "pdf/PDFLexer.h"

namespace quillark {
namespace {

// The first byte from `i` on that `is` tells, or the text's size.
template <typename Is>
std::size_t FirstFrom(std::string_view text, std::size_t i, Is is) {
    while (i < text.size() && !is(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

void ExpectSearchesFindWhatBytesDo(const std::string& text) {
    std::vector<char> copy(PDFByteClasses::kCopyRoom);
    auto maps = std::make_unique<PDFByteClasses::Maps>();
    PDFByteClasses::CopyAndClassify(text, copy.data(), *maps);
    ASSERT_EQ(std::string_view(copy.data(), text.size()), text);
    ASSERT_EQ(copy[text.size()], '\0');
    EXPECT_EQ(maps->hash, text.find('#') != std::string::npos);
    const std::string_view stops = "()<>[]%";
    for (std::size_t i = 0; i <= text.size(); ++i) {
        EXPECT_EQ(PDFByteClasses::Next(maps->nonBlank, i),
                  FirstFrom(text, i, [](unsigned char c) { return !PDFLexer::IsWhitespace(c); }))
            << "at " << i << " of " << text.size();
        EXPECT_EQ(PDFByteClasses::Next(maps->ends, i), FirstFrom(text, i, PDFLexer::EndsRegular))
            << "at " << i << " of " << text.size();
        EXPECT_EQ(PDFByteClasses::Next(maps->stops, i),
                  FirstFrom(text, i, [&](unsigned char c) { return stops.find(static_cast<char>(c)) != stops.npos; }))
            << "at " << i << " of " << text.size();
    }
}

TEST(ByteClasses, SearchesFindWhatALookAtEachByteFinds) {
    std::mt19937 random(31);
    // Mostly the bytes of dictionaries, some of any value, with long runs of one class so that
    // searches cross whole words.
    const std::string usual = "/Type /Page 0 R [ ] << >> ( ) % # \r\n\t\f";
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string text(length, ' ');
        for (char& c : text) {
            const unsigned draw = random() % 10;
            c = draw < 6 ? usual[random() % usual.size()] : draw < 8 ? 'x' : static_cast<char>(random() % 256);
        }
        ExpectSearchesFindWhatBytesDo(text);
    }
    ExpectSearchesFindWhatBytesDo(std::string(200, 'x') + " " + std::string(100, ' ') + "]");
    ExpectSearchesFindWhatBytesDo(std::string(PDFByteClasses::kLargest, 'x'));
}

// The classifiers agree on any bytes, at every length around the blocks.
TEST(ByteClasses, ClassifiersAgreeOnAnyBytes) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 300; ++length) {
        for (int round = 0; round < 8; ++round) {
            std::string text(length, ' ');
            for (char& c : text) c = static_cast<char>(random() % 256);
            EXPECT_TRUE(PDFByteClasses::ClassifiersAgree(text)) << length;
        }
    }
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    EXPECT_TRUE(PDFByteClasses::ClassifiersAgree(everyByte));
    EXPECT_TRUE(PDFByteClasses::ClassifiersAgree(std::string(PDFByteClasses::kLargest, '/')));
    EXPECT_FALSE(PDFByteClasses::ClassifiersAgree(std::string(PDFByteClasses::kLargest + 1, ' ')));
}

}  // namespace
}  // namespace quillark
