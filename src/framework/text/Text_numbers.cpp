// Str, Val and ToInteger of Text.h, through std::to_chars/std::from_chars so that the decimal
// point is "." in every locale.
//
// Val's grammar: [blanks|tabs] [+|-] digits [. digits] [(e|E) [+|-] digits], where either the
// digits before or after the point may be missing, but not both. Reading stops at the first
// character that does not fit; no number gives 0.
#include "framework/text/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/text/TextUtf8.h"

namespace fw {

namespace {

using utf8::IsAsciiDigit;

template <class Int>
String IntegerText(Int n) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return String(buffer, result.ptr);
}

std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsAsciiDigit(s[i])) ++i;
    return i;
}

}  // namespace

String Str(std::int64_t n) { return IntegerText(n); }

String Str(int n) { return IntegerText(n); }

// Whole numbers below 1e21 are written as plain integers ("592", "-1"); other numbers in the
// shortest form that reads back to the same double, in fixed notation from 1e-6 on and in
// exponent notation ("1e-07", "1e+21") beyond.
String Str(double d) {
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d < 0 ? "-INF" : "INF";
    if (d == 0) return "0";  // also for -0
    char buffer[400];
    const double magnitude = std::fabs(d);
    std::to_chars_result result;
    if (magnitude < 1e21 && (std::trunc(d) == d || magnitude >= 1e-6))
        result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    return String(buffer, result.ptr);
}

double Val(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && utf8::IsBlankOrTab(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    const std::size_t start = i;
    const std::size_t intEnd = SkipDigits(s, i);
    std::size_t end = intEnd;
    bool anyDigit = intEnd > start;
    if (end < s.size() && s[end] == '.') {
        const std::size_t fracEnd = SkipDigits(s, end + 1);
        if (fracEnd > end + 1) {
            anyDigit = true;
            end = fracEnd;
        }
    }
    if (!anyDigit) return 0;
    // The exponent counts only with at least one digit: "2e" and "2e+" read as 2.
    std::int64_t exponent = 0;
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t k = end + 1;
        const bool negativeExponent = k < s.size() && s[k] == '-';
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const std::size_t expEnd = SkipDigits(s, k);
        if (expEnd > k) {
            for (std::size_t p = k; p < expEnd && exponent < 100000000; ++p) exponent = exponent * 10 + (s[p] - '0');
            if (negativeExponent) exponent = -exponent;
            end = expEnd;
        }
    }

    double value = 0;
    const auto result = std::from_chars(s.data() + start, s.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double's range: infinity when the first significant digit stands above the
        // units, else 0.
        std::int64_t place = static_cast<std::int64_t>(intEnd - start);  // of the first digit
        std::size_t p = start;
        for (; p < end && (s[p] == '0' || s[p] == '.'); ++p) {
            if (s[p] == '0') --place;
        }
        const bool zero = p >= end || s[p] == 'e' || s[p] == 'E';
        value = (zero || place + exponent <= 0) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

std::int32_t ToInteger(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

}  // namespace fw
