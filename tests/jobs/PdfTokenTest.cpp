// The token checks of raw setting values: what each slot accepts, at the limits that readers can
// hold and one step past them.
#include <gtest/gtest.h>

#include "jobs/PdfToken.h"

namespace quillark {
namespace {

TEST(PdfTokenTest, NumbersAndRealsAreThoseReadersCanHold) {
    const struct {
        const char* text;
        bool number;
        bool real;  // taken as a real whatever its form
    } cases[] = {
        {"0", true, true},
        {"-12.5", true, true},
        {"+.5", true, true},
        {"5.", true, true},
        {"", false, false},
        {"-", false, false},
        {".", false, false},
        {"1.2.3", false, false},
        {"1e5", false, false},
        // Integers: 32 bits, however many leading zeros.
        {"2147483647", true, true},
        {"2147483648", false, true},
        {"-2147483648", true, true},
        {"-2147483649", false, true},
        {"+2147483647", true, true},
        {"0000000000002147483647", true, true},
        {"12345678901234567890", false, true},
        // Reals: ±3.403 × 10^38.
        {"340300000000000000000000000000000000000.0", true, true},
        {"340300000000000000000000000000000000000.01", false, false},
        {"340300000000000000000000000000000000001.", false, false},
        {"-340300000000000000000000000000000000000.", true, true},
        {"3403000000000000000000000000000000000000.", false, false},
        {"12345678901234567890.5", true, true},
        {"0.000000000000000000000000000000000000000001", true, true},
        // A real without a point: a duration of seconds is one, up to the same limit.
        {"340300000000000000000000000000000000000", false, true},
        {"340300000000000000000000000000000000001", false, false},
        {"-340300000000000000000000000000000000000", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfToken::IsNumber(c.text), c.number) << "\"" << c.text << "\"";
        EXPECT_EQ(PdfToken::IsReal(c.text), c.real) << "\"" << c.text << "\" as a real";
    }
}

TEST(PdfTokenTest, UnsignedIntegersAndListsKeepTheSameLimits) {
    EXPECT_TRUE(PdfToken::IsUnsignedInteger("05"));
    EXPECT_TRUE(PdfToken::IsUnsignedInteger("2147483647"));
    EXPECT_TRUE(PdfToken::IsUnsignedInteger("00002147483647"));
    EXPECT_FALSE(PdfToken::IsUnsignedInteger("2147483648"));
    EXPECT_FALSE(PdfToken::IsUnsignedInteger("99999999999999999999"));
    EXPECT_FALSE(PdfToken::IsUnsignedInteger("-1"));

    EXPECT_TRUE(PdfToken::IsNumberList("0 0 612 792", PdfToken::Null::Refused));
    EXPECT_FALSE(PdfToken::IsNumberList("0 0 612 99999999999999999999", PdfToken::Null::Refused));
    EXPECT_TRUE(PdfToken::IsNumberList("null 2147483647", PdfToken::Null::Allowed, 0));
    EXPECT_FALSE(PdfToken::IsNumberList("null 2147483648", PdfToken::Null::Allowed, 0));

    EXPECT_TRUE(PdfToken::IsRotation("-900000000"));
    EXPECT_FALSE(PdfToken::IsRotation("90000000000000000000"));
}

}  // namespace
}  // namespace quillark
