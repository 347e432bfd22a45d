// Checks that a value typed into a setting is the PDF token its slot needs before the job splices
// it into object text, and makes key names into valid PDF names. Byte tests only: no locale.
#pragma once

#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class PdfToken {
public:
    // A PDF number: an optional sign, digits with at most one ".", at least one digit; and one
    // that readers can hold: an integer (no ".") within 32 bits, a real within ±3.403 × 10^38,
    // the format's limits (a reader that cannot convert a number may give up on the whole file).
    static bool IsNumber(std::string_view text);
    // A number taken as a real whatever its form ("5" too, which IsNumber limits to 32 bits): an
    // optional sign, digits with at most one ".", within ±kRealLimit.
    static bool IsReal(std::string_view text);
    // The largest real readers hold (3.403 × 10^38), written out as settings must be: no exponent.
    static constexpr std::string_view kRealLimit = "340300000000000000000000000000000000000";
    // Whole number without sign or fraction ("05" included), at most 2,147,483,647.
    static bool IsUnsignedInteger(std::string_view text);
    // One or more white-space separated tokens, each a number, or also "null" when allowed.
    enum class Null { Refused, Allowed };
    static bool IsNumberList(std::string_view text, Null null, int minCount = 1);
    // How many white-space separated tokens the text holds, each a number (or "null" when
    // allowed); -1 when one is neither.
    static int CountNumbers(std::string_view text, Null null);
    // "/" and then regular characters (no white space or delimiter; "#" only before two hex
    // digits). The name "/" alone counts.
    static bool IsName(std::string_view text);
    static bool IsBoolean(std::string_view text);  // "true" or "false"
    // A whole number that is a multiple of 90, with an optional sign.
    static bool IsRotation(std::string_view text);
    // "/" and the text with every byte that may not stand in a name written as "#xx".
    static fw::String NameFromText(std::string_view text);
    static void AppendNameFromText(fw::String& out, std::string_view text);
    // A PDF white-space byte.
    static bool IsWhite(char c);
};

}  // namespace quillark
