// Str, Val, ToInteger and Format. The suite also runs under a comma-decimal locale: none of
// these may change with it, and one test switches the locale itself to make sure.
#include "framework/text/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace fw {
namespace {

// The two special values shared by the Str, ToInteger and Format tables below.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// These are the extremes of both int and std::int64_t. The minimums are the values whose magnitude
// does not fit their own type.
TEST(TextStr, Integers) {
    EXPECT_EQ(Str(0), "0");
    EXPECT_EQ(Str(417), "417");
    EXPECT_EQ(Str(-1), "-1");
    EXPECT_EQ(Str(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(Str(std::int64_t{9223372036854775807}), "9223372036854775807");
    EXPECT_EQ(Str(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Whole values below 1e21 print without a fraction or exponent. Other values print in the shortest
// digits that read back to the same double, always with a point. 0.1 + 0.2 needs all 17
// significant digits. The exponent keeps at least two digits, as in "1.5e-07".
TEST(TextStr, Doubles) {
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"whole number without a fraction", 592.0, "592"},
        {"negative whole number", -1.0, "-1"},
        {"zero", 0.0, "0"},
        {"negative zero shows no sign", -0.0, "0"},
        {"large whole numbers stay plain, not 1e+06", 1e6, "1000000"},
        {"whole number up to 1e21 stays plain", 1e20, "100000000000000000000"},
        {"1e21 and beyond use an exponent", 1e21, "1e+21"},
        {"shortest form, not 17 digits", 595.276, "595.276"},
        {"point, never comma", 0.5, "0.5"},
        {"shortest round trip keeps every digit needed", 0.1 + 0.2, "0.30000000000000004"},
        {"small numbers in plain notation", 0.0001, "0.0001"},
        {"very small numbers use an exponent", 1.5e-7, "1.5e-07"},
        {"negative fraction", -2.25, "-2.25"},
        {"infinity", inf, "INF"},
        {"negative infinity", -inf, "-INF"},
        {"not a number", nan, "NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Str(c.value), c.expected);
    }
}

// Str followed by Val must give back the identical double, including 1/3, -1e-300 and
// 6.02214076e23.
TEST(TextStr, ReadsBackWithVal) {
    for (double v : {595.276, 0.1 + 0.2, 1.0 / 3, -1e-300, 6.02214076e23, 1e-7, 123456789.125}) {
        EXPECT_EQ(Val(Str(v)), v) << Str(v);
    }
}

// Val reads the longest number at the start and ignores the rest. Blanks and tabs may precede it,
// but a line end may not. The sign must touch the digits. An 'e' counts only with digits after it,
// so "2e+x" reads 2. "0.5e309" is 5e308, above the largest double, so it gives infinity. A zero
// mantissa stays 0 whatever its exponent.
TEST(TextVal, ReadsTheLeadingNumber) {
    struct Case {
        const char* name;
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"integer", "42", 42},
        {"trailing text is ignored", "12abc", 12},
        {"leading blanks and tabs", " \t 7", 7},
        {"leading line end is not a blank", "\n7", 0},
        {"plus sign", "+3", 3},
        {"minus sign", "-3.5", -3.5},
        {"blank between sign and digits ends the number", "- 3", 0},
        {"fraction", "2.25", 2.25},
        {"fraction without integer part", ".5", 0.5},
        {"point without fraction digits", "5.", 5},
        {"point alone", ".", 0},
        {"comma is no decimal point", "1,5", 1},
        {"exponent", "1e3", 1000},
        {"exponent with sign", "2.5E-2", 0.025},
        {"exponent without digits is not read", "2e", 2},
        {"exponent sign without digits is not read", "2e+x", 2},
        {"no hexadecimal prefix", "&h10", 0},
        {"0x reads the zero only", "0x1A", 0},
        {"empty", "", 0},
        {"only blanks", "   ", 0},
        {"no number", "abc", 0},
        {"sign alone", "-", 0},
        {"inf is no number", "inf", 0},
        {"nan is no number", "nan", 0},
        {"leading zeros", "007", 7},
        {"overflow gives infinity", "1e400", inf},
        {"negative overflow", "-1e400", -inf},
        {"many digits overflow", std::string(400, '9'), inf},
        {"underflow gives zero", "1e-400", 0},
        {"zeros with a huge exponent are zero", "0.000e999999", 0},
        {"huge exponent on a fraction that is still large", "0.5e309", inf},
        {"long exponent saturates", "1e99999999999999999999", inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Val(c.text), c.expected) << "text: " << c.text;
    }
}

// Values truncate toward zero and saturate at the int32 ends; NaN becomes 0. The smallest value is
// written -2147483647 - 1 because the literal 2147483648 does not fit an int before it is negated.
TEST(TextToInteger, TruncatesAndSaturates) {
    struct Case {
        const char* name;
        double value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"truncates toward zero", 2.9, 2},
        {"negative truncates toward zero", -2.9, -2},
        {"largest", 2147483647.0, 2147483647},
        {"just above the largest saturates", 2147483648.0, 2147483647},
        {"smallest", -2147483648.0, -2147483647 - 1},
        {"below the smallest saturates", -2147483649.5, -2147483647 - 1},
        {"huge", 1e300, 2147483647},
        {"infinity", inf, 2147483647},
        {"negative infinity", -inf, -2147483647 - 1},
        {"NaN gives 0", nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToInteger(c.value), c.expected);
    }
}

// '0' always shows a digit, while '#' shows one only when needed, so 0 with "#" is empty. Rounding
// is half away from zero on the shortest decimal form: 2.675's double lies just below 2.675, yet
// it gives 2.68, and 1.005 gives 1.01. Sections split by ';' are positive, negative and zero, and
// the negative section applies only when the rounded value is non-zero. Percent multiplies by 100,
// and a backslash makes the next character literal.
TEST(TextFormat, Patterns) {
    struct Case {
        const char* name;
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        // The integer pattern of the property lists: sign only when negative, no padding.
        {"integer pattern, positive", 5, "-#########0", "5"},
        {"integer pattern, negative", -5, "-#########0", "-5"},
        {"integer pattern, zero", 0, "-#########0", "0"},
        {"integer pattern, largest Integer", 2147483647, "-#########0", "2147483647"},
        {"integer pattern, smallest Integer", -2147483648.0, "-#########0", "-2147483648"},
        {"integer pattern rounds", 2.5, "-#########0", "3"},
        {"length pattern", 12, "######0", "12"},
        {"length pattern zero", 0, "######0", "0"},
        {"more digits than placeholders are kept", 12345678, "######0", "12345678"},
        // Zero-padded fields.
        {"ten-digit offset", 1234, "0000000000", "0000001234"},
        {"two digits", 7, "00", "07"},
        {"two digits, wider number", 123, "00", "123"},
        {"four-digit year", 987, "0000", "0987"},
        // The duration pattern: at least one digit before and one after the point.
        {"duration whole", 2, "#####0.0#", "2.0"},
        {"duration one decimal", 2.5, "#####0.0#", "2.5"},
        {"duration two decimals", 0.25, "#####0.0#", "0.25"},
        {"duration rounds to two decimals", 1.333, "#####0.0#", "1.33"},
        {"duration twelve", 12, "#####0.0#", "12.0"},
        {"duration negative gets a sign in front", -2, "#####0.0#", "-2.0"},
        {"duration rounds half away from zero", 1.005, "#####0.0#", "1.01"},
        {"duration rounds up into the integer", 9.999, "#####0.0#", "10.0"},
        // Rounding on the shortest decimal form, half away from zero.
        {"2.675 rounds up although its double lies below", 2.675, "0.00", "2.68"},
        {"negative half rounds away from zero", -2.5, "0", "-3"},
        {"half rounds away from zero", 0.5, "0", "1"},
        {"just below half", 0.49999, "0", "0"},
        {"rounds to zero: no minus sign", -0.001, "0.00", "0.00"},
        {"tiny value", 1e-300, "0.00", "0.00"},
        {"carry through all nines", 999.996, "0.00", "1000.00"},
        {"round into the first digit", 0.006, "0.00", "0.01"},
        // Placeholders.
        {"hash shows no zero", 0, "#", ""},
        {"hash fraction without integer digit", 0.5, "#.##", ".5"},
        {"point hidden without fraction digits", 3, "0.##", "3"},
        {"thousands grouping", 1234567.891, "#,##0.00", "1,234,567.89"},
        {"grouping of a short number", 999, "#,##0", "999"},
        {"grouping with padding", 5, "0,000", "0,005"},
        {"plus sign", 3, "+0", "+3"},
        {"plus sign on a negative", -3, "+0", "-3"},
        {"negative section", -3.5, "0.0;(0.0)", "(3.5)"},
        {"negative section unused for positives", 3.5, "0.0;(0.0)", "3.5"},
        {"negative section unused when rounding gives zero", -0.01, "0.0;(0.0)", "0.0"},
        {"empty negative section falls back", -3, "0;", "-3"},
        {"zero section", 0, "0.0;-0.0;zero", "zero"},
        {"percent", 0.256, "0.0%", "25.6%"},
        {"literal text", 5, "Page 0", "Page 5"},
        {"escaped placeholder", 5, "\\#0", "#5"},
        {"escaped separator", 5, "0\\;", "5;"},
        {"digits fill placeholders from the right around literals", 1234, "00 00", "12 34"},
        {"huge number keeps every digit", 1e20, "0", "100000000000000000000"},
        {"empty pattern is Str", 2.5, "", "2.5"},
        {"infinity", inf, "0.00", "INF"},
        {"NaN", nan, "0", "NAN"},
    };
    // A failure message repeats the value and pattern, so a bad entry can be found without the
    // trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.value, c.pattern), c.expected) << "Format(" << c.value << ", \"" << c.pattern << "\")";
    }
}

// Numbers must not follow the locale: run the conversions under a comma-decimal one. The suite
// runs once more under LC_ALL=de_DE.UTF-8 as well; this makes the check in every run.
TEST(TextNumbersLocale, CommaDecimalLocaleChangesNothing) {
    // The returned name is copied at once, because a later setlocale call may overwrite the text
    // it points to. If the German locale is missing, nothing was changed, so skipping needs no
    // restore. EXPECT failures do not leave the test, so the restore at the end still runs.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(Str(2.5), "2.5");
    EXPECT_EQ(Val("2.5"), 2.5);
    // Under the comma locale "2,5" still reads only 2: the comma never acts as a decimal point.
    EXPECT_EQ(Val("2,5"), 2);
    // Grouping stays a comma and the decimal mark stays a point, whatever the locale says.
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1,234.50");
    EXPECT_EQ(Format(2.5, "#####0.0#"), "2.5");
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace fw
