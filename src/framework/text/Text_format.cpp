// Format of Text.h: numbers laid out by a pattern, as BASIC dialects do.
//
// A pattern has up to three sections separated by ";": positive, negative, zero. In a section
//   "0"  a digit, "0" when the number has none there;   "#"  a digit, nothing when none;
//   "."  the decimal point (shown only with fraction digits); "," after a digit placeholder and
//        before the point: group the integer digits by thousands with ",";
//   "-"  "-" when the number is negative, else nothing;   "+"  "+" or "-";
//   "%"  the number times 100, and a "%";   "\x" the character x as it stands;
//   anything else stands as it is.
// The integer digits fill the integer placeholders from the right; digits beyond them go to
// the leftmost one, so "00" shows 123 as "123". A negative number formatted by a section
// without "-" or "+" (and no negative section) gets "-" in front. Rounding is half away from
// zero on the shortest decimal form of the double, so 2.675 with "0.00" gives "2.68". A value
// that rounds to zero counts as zero: no sign, and not the negative section.
#include "framework/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "framework/text/TextUtf8.h"

namespace fw {

namespace {

struct Token {
    enum class Kind { IntDigit, FracDigit, Point, Minus, Plus, Percent, Literal };
    Kind kind;
    String text;  // for literals
};

struct Section {
    std::vector<Token> tokens;
    int intPlaceholders = 0;
    int minIntDigits = 0;   // placeholders from the leftmost integer "0" on
    int fracPlaceholders = 0;
    int minFracDigits = 0;  // up to the rightmost fraction "0"
    int percents = 0;
    bool grouping = false;
    bool hasSign = false;
};

// Splits on ";" outside "\" escapes.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
        } else if (pattern[i] == ';') {
            sections.push_back(pattern.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    sections.push_back(pattern.substr(begin));
    return sections;
}

Section ParseSection(std::string_view text) {
    Section section;
    bool afterPoint = false;
    int firstIntZero = -1;
    auto literal = [&](std::string_view piece) {
        if (!section.tokens.empty() && section.tokens.back().kind == Token::Kind::Literal)
            section.tokens.back().text.append(piece);
        else
            section.tokens.push_back({Token::Kind::Literal, String(piece)});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '0' || c == '#') {
            if (afterPoint) {
                ++section.fracPlaceholders;
                if (c == '0') section.minFracDigits = section.fracPlaceholders;
                section.tokens.push_back({Token::Kind::FracDigit, {}});
            } else {
                if (c == '0' && firstIntZero < 0) firstIntZero = section.intPlaceholders;
                ++section.intPlaceholders;
                section.tokens.push_back({Token::Kind::IntDigit, {}});
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            section.tokens.push_back({Token::Kind::Point, {}});
        } else if (c == ',' && !afterPoint && section.intPlaceholders > 0) {
            section.grouping = true;
        } else if (c == '-' || c == '+') {
            section.hasSign = true;
            section.tokens.push_back({c == '-' ? Token::Kind::Minus : Token::Kind::Plus, {}});
        } else if (c == '%') {
            ++section.percents;
            section.tokens.push_back({Token::Kind::Percent, {}});
        } else if (c == '\\' && i + 1 < text.size()) {
            const std::size_t length = utf8::CharLength(text, i + 1);
            literal(text.substr(i + 1, length));
            i += length;
        } else {
            literal(text.substr(i, 1));
        }
    }
    if (firstIntZero >= 0) section.minIntDigits = section.intPlaceholders - firstIntZero;
    return section;
}

// A non-negative number as decimal digits with the point after `pointAt` of them (pointAt may
// lie outside the digits: 0.05 is {"5", -1}).
struct Decimal {
    String digits;
    int pointAt = 0;
};

Decimal ShortestDecimal(double magnitude) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    Decimal decimal;
    for (char c : text.substr(0, e))
        if (c != '.') decimal.digits += c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText[0] == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    decimal.pointAt = exponent + 1;
    return decimal;
}

// Keeps `fraction` digits after the point, rounding half away from zero.
void Round(Decimal& d, int fraction) {
    const long keep = static_cast<long>(d.pointAt) + fraction;
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up) return;
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i > 0) {
        ++d.digits[i - 1];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.pointAt;
    }
}

bool IsZero(const Decimal& d) { return d.digits.find_first_not_of('0') == String::npos; }

Decimal Prepare(double magnitude, const Section& section) {
    Decimal d = ShortestDecimal(magnitude);
    d.pointAt += 2 * section.percents;
    Round(d, section.fracPlaceholders);
    return d;
}

// Where a negative value's minus goes: only where the section's pattern puts it, or (the positive
// section standing in for a missing negative one) in front when the pattern has no sign of its own.
enum class MinusSign { AsPatterned, InFront };

String Layout(const Section& section, const Decimal& d, bool negative, MinusSign minus) {
    // Integer digits without leading zeros, then padded to the pattern's minimum.
    String intDigits;
    for (long k = 0; k < d.pointAt; ++k)
        intDigits += k < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
    if (static_cast<int>(intDigits.size()) < section.minIntDigits)
        intDigits.insert(0, static_cast<std::size_t>(section.minIntDigits) - intDigits.size(), '0');
    String fracDigits;
    for (int k = 0; k < section.fracPlaceholders; ++k) {
        const long at = static_cast<long>(d.pointAt) + k;
        fracDigits += (at >= 0 && at < static_cast<long>(d.digits.size())) ? d.digits[static_cast<std::size_t>(at)] : '0';
    }
    while (static_cast<int>(fracDigits.size()) > section.minFracDigits && fracDigits.back() == '0') fracDigits.pop_back();

    String out;
    if (negative && minus == MinusSign::InFront && !section.hasSign) out += '-';
    const long intCount = static_cast<long>(intDigits.size());
    const long placeholders = section.intPlaceholders;
    long intIndex = 0;
    std::size_t fracIndex = 0;
    for (const Token& token : section.tokens) {
        switch (token.kind) {
        case Token::Kind::IntDigit: {
            // Placeholder j shows digit intCount - placeholders + j; the first also shows all before.
            const long high = intCount - placeholders + intIndex + 1;
            const long low = intIndex == 0 ? 0 : high - 1;
            for (long t = std::max(low, 0L); t < high; ++t) {
                if (section.grouping && t > 0 && (intCount - t) % 3 == 0) out += ',';
                out += intDigits[static_cast<std::size_t>(t)];
            }
            ++intIndex;
            break;
        }
        case Token::Kind::FracDigit:
            if (fracIndex < fracDigits.size()) out += fracDigits[fracIndex];
            ++fracIndex;
            break;
        case Token::Kind::Point:
            if (!fracDigits.empty()) out += '.';
            break;
        case Token::Kind::Minus:
            if (negative) out += '-';
            break;
        case Token::Kind::Plus: out += negative ? '-' : '+'; break;
        case Token::Kind::Percent: out += '%'; break;
        case Token::Kind::Literal: out += token.text; break;
        }
    }
    return out;
}

}  // namespace

String Format(double value, std::string_view pattern) {
    if (pattern.empty() || !std::isfinite(value)) return Str(value);
    const std::vector<std::string_view> texts = SplitSections(pattern);
    const Section positive = ParseSection(texts[0]);
    const double magnitude = std::fabs(value);

    const Decimal asPositive = Prepare(magnitude, positive);
    if (IsZero(asPositive) && texts.size() >= 3 && !texts[2].empty()) {
        const Section zero = ParseSection(texts[2]);
        return Layout(zero, Prepare(0, zero), /*negative*/ false, MinusSign::AsPatterned);
    }
    if (value < 0 && !IsZero(asPositive) && texts.size() >= 2 && !texts[1].empty()) {
        const Section negative = ParseSection(texts[1]);
        const Decimal d = Prepare(magnitude, negative);
        return Layout(negative, d, !IsZero(d), MinusSign::AsPatterned);
    }
    return Layout(positive, asPositive, value < 0 && !IsZero(asPositive), MinusSign::InFront);
}

}  // namespace fw
