/*
 * Implements the script language's built-in functions: a table of names with argument counts,
 * lookup by name, and a call that dispatches on the function id. A FunctionCall wraps one call's
 * argument array, source offset and step budget. Its Run checks or converts each argument, charges
 * the budget before the work so that long text costs steps, and builds the result. Failures are
 * thrown as ScriptError at the call's offset. Arguments may be converted to text in place or moved
 * into the result, so the caller's array is consumed.
 */
#include "framework/script/ScriptFunctions.h"

#include <array>
#include <cmath>

#include "framework/text/Text.h"
#include "framework/text/TextUtf8.h"
#include "framework/script/ScriptError.h"
#include "framework/script/ScriptLexer.h"
#include "framework/script/ScriptLimits.h"

namespace fw::script {

namespace {

using Id = ScriptFunctionId;
// Used as the most arguments of Min and Max.
constexpr std::uint8_t kAny = ScriptFunctions::kAnyCount;

// Each entry holds the name, the id, and the fewest and most arguments. For example, Mid takes 2
// or 3, and Run reads its third argument only when there are 3.
constexpr std::array<ScriptFunctionInfo, 29> kFunctions{{
    {"Len", Id::Len, 1, 1},
    {"Left", Id::Left, 2, 2},
    {"Right", Id::Right, 2, 2},
    {"Mid", Id::Mid, 2, 3},
    {"InStr", Id::InStr, 2, 3},
    {"Uppercase", Id::Uppercase, 1, 1},
    {"Lowercase", Id::Lowercase, 1, 1},
    {"Titlecase", Id::Titlecase, 1, 1},
    {"Trim", Id::Trim, 1, 1},
    {"LTrim", Id::LTrim, 1, 1},
    {"RTrim", Id::RTrim, 1, 1},
    {"Replace", Id::Replace, 3, 3},
    {"ReplaceAll", Id::ReplaceAll, 3, 3},
    {"NthField", Id::NthField, 3, 3},
    {"CountFields", Id::CountFields, 2, 2},
    {"Str", Id::Str, 1, 1},
    {"CStr", Id::CStr, 1, 1},
    {"Val", Id::Val, 1, 1},
    {"CDbl", Id::CDbl, 1, 1},
    {"Format", Id::Format, 2, 2},
    {"Abs", Id::Abs, 1, 1},
    {"Round", Id::Round, 1, 1},
    {"Floor", Id::Floor, 1, 1},
    {"Ceil", Id::Ceil, 1, 1},
    {"Min", Id::Min, 2, kAny},
    {"Max", Id::Max, 2, kAny},
    {"Asc", Id::Asc, 1, 1},
    {"Chr", Id::Chr, 1, 1},
    {"IIf", Id::IIf, 3, 3},
}};

// Info(id) indexes the table by id.
constexpr bool TableFollowsIds() {
    for (std::size_t i = 0; i < kFunctions.size(); ++i)
        if (static_cast<std::size_t>(kFunctions[i].id) != i) return false;
    return true;
}
// If the table or the enum is reordered, the build fails here rather than Info returning the wrong
// entry.
static_assert(TableFollowsIds(), "kFunctions must list the functions in the order of ScriptFunctionId");

// Names an argument's position in messages. The index counts from 0, so 0 gives "first", and every
// argument from the fifth on is "next".
const char* Ordinal(std::size_t index) {
    static const char* const names[] = {"first", "second", "third", "fourth"};
    return index < 4 ? names[index] : "next";
}

// Quotes text for an error message. When Len is over 32, it keeps Left's first 32 and adds "..."
// inside the quotes.
String Quote(std::string_view text) {
    constexpr int kQuotedChars = 32;
    if (Len(text) > kQuotedChars) return "\"" + Left(text, kQuotedChars) + "...\"";
    return "\"" + String(text) + "\"";
}

// The work of a naive search for a text of m bytes in one of n bytes, which the framework's
// case-insensitive search can take in the worst case.
std::uint64_t SearchCost(std::size_t n, std::size_t m) {
    // The sum is computed in 64 bits. For example, n = 1000 and m = 10 give 1000 + 10000 = 11000.
    return static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(m);
}

// One call's state. args_ points at the caller's count_ values, which Text and the Str/CStr case
// change in place. budget_ is the run's budget, shared by every call of the run.
class FunctionCall {
public:
    FunctionCall(Id id, ScriptValue* args, std::size_t count, std::uint32_t offset, ScriptBudget& budget)
        : id_(id), args_(args), count_(count), offset_(offset), budget_(budget) {}

    ScriptValue Run();

private:
    // index counts from 0. The message names the function, the kind it wanted, the position and
    // the kind it got; Left("a", "b") reports a number wanted as the second argument.
    [[noreturn]] void Mismatch(std::size_t index, const char* wanted) const {
        throw ScriptError(ScriptErrorNumber::TypeMismatch, offset_,
                          String("Type mismatch: ") + String(ScriptFunctions::Info(id_).name) + " needs " + wanted +
                              " as its " + Ordinal(index) + " argument, not " +
                              ScriptValue::KindName(args_[index].Type()));
    }
    [[noreturn]] void Fail(ScriptErrorNumber number, const String& message) const {
        throw ScriptError(number, offset_, message);
    }

    // Any value serves as text: numbers and Booleans turn into their text.
    const String& Text(std::size_t index) {
        // The conversion stays in args_, so reading the same index again needs no new conversion.
        // The reference holds until that value changes.
        args_[index].ConvertToText();
        return args_[index].Text();
    }
    const ScriptValue& Number(std::size_t index) const {
        if (!args_[index].IsNumber()) Mismatch(index, "a number");
        return args_[index];
    }
    // A count or position: whole, saturated to the range of int.
    int Count(std::size_t index) const {
        // An integer outside int clamps; for example, 5000000000 gives 2147483647. A double goes
        // through ToInteger instead.
        const ScriptValue& v = Number(index);
        if (v.IsInteger()) {
            const std::int64_t n = v.Integer();
            return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
        }
        return ToInteger(v.Number());
    }
    // NaN and infinities become an Overflow error, so Val and CDbl never hand a non-finite double
    // to the script.
    ScriptValue Finite(double d) const {
        if (!std::isfinite(d)) Fail(ScriptErrorNumber::Overflow, "Overflow: the number is too large");
        return ScriptValue::FromDouble(d);
    }
    // Used where the result can be longer than the inputs (Format, Replace): past kMaxTextBytes it
    // throws TextTooLong instead.
    ScriptValue TextResult(String text) const {
        ScriptBudget::CheckTextLength(text.size(), offset_);
        return ScriptValue::FromText(std::move(text));
    }

    ScriptValue Search();
    ScriptValue ReplaceAllOf();
    ScriptValue CDblOf();
    ScriptValue Rounded(double (*round)(double));
    enum class Extremum { Smallest, Largest };
    ScriptValue Extreme(Extremum which);
    ScriptValue ChrOf();

    Id id_;
    ScriptValue* args_;
    std::size_t count_;
    std::uint32_t offset_;
    ScriptBudget& budget_;
};

// Each text case charges the bytes of its input before doing the work, so a long text costs steps
// in proportion to its size.
ScriptValue FunctionCall::Run() {
    switch (id_) {
    case Id::Len: {
        const String& s = Text(0);
        budget_.ChargeBytes(s.size(), offset_);
        return ScriptValue::FromInteger(Len(s));
    }
    case Id::Left:
    case Id::Right: {
        const int n = Count(1);
        const String& s = Text(0);
        budget_.ChargeBytes(s.size(), offset_);
        return ScriptValue::FromText(id_ == Id::Left ? Left(s, n) : Right(s, n));
    }
    case Id::Mid: {
        const int start = Count(1);
        // With two arguments, Mid takes the rest of the text; n is read only when a third argument
        // is given.
        const int n = count_ == 3 ? Count(2) : 0;
        const String& s = Text(0);
        budget_.ChargeBytes(s.size(), offset_);
        return ScriptValue::FromText(count_ == 3 ? Mid(s, start, n) : Mid(s, start));
    }
    case Id::InStr:
    case Id::NthField:
    case Id::CountFields:
    case Id::Replace: return Search();
    case Id::ReplaceAll: return ReplaceAllOf();
    case Id::Uppercase:
    case Id::Lowercase:
    case Id::Titlecase:
    case Id::Trim:
    case Id::LTrim:
    case Id::RTrim: {
        const String& s = Text(0);
        budget_.ChargeBytes(s.size(), offset_);
        switch (id_) {
        case Id::Uppercase: return ScriptValue::FromText(Uppercase(s));
        case Id::Lowercase: return ScriptValue::FromText(Lowercase(s));
        case Id::Titlecase: return ScriptValue::FromText(Titlecase(s));
        case Id::Trim: return ScriptValue::FromText(Trim(s));
        case Id::LTrim: return ScriptValue::FromText(LTrim(s));
        default: return ScriptValue::FromText(RTrim(s));
        }
    }
    case Id::Str:
    // Converts the argument itself and moves it out as the result, with no budget charge.
    case Id::CStr: args_[0].ConvertToText(); return std::move(args_[0]);
    case Id::Val: {
        const String& s = Text(0);
        budget_.ChargeBytes(s.size(), offset_);
        return Finite(Val(s));
    }
    case Id::CDbl: return CDblOf();
    case Id::Format: {
        const double value = Number(0).Number();
        const String& pattern = Text(1);
        // A pattern's "%" and "0" can each add digits; the result is checked after.
        budget_.ChargeBytes(4 * static_cast<std::uint64_t>(pattern.size()) + 64, offset_);
        return TextResult(Format(value, pattern));
    }
    case Id::Abs: {
        const ScriptValue& v = Number(0);
        // INT64_MIN has no positive int64, so it takes the double path: Abs then gives
        // 9223372036854775808 as a double.
        if (v.IsInteger() && v.Integer() != INT64_MIN)
            return ScriptValue::FromInteger(v.Integer() < 0 ? -v.Integer() : v.Integer());
        return ScriptValue::FromDouble(std::fabs(v.Number()));
    }
    case Id::Round: return Rounded(std::round);
    case Id::Floor: return Rounded(std::floor);
    case Id::Ceil: return Rounded(std::ceil);
    case Id::Min: return Extreme(Extremum::Smallest);
    case Id::Max: return Extreme(Extremum::Largest);
    case Id::Asc: return ScriptValue::FromInteger(Asc(Text(0)));
    case Id::Chr: return ChrOf();
    // Nothing is done for IIf here; Run returns a default ScriptValue.
    case Id::IIf: break;
    }
    return ScriptValue();
}

// InStr, Replace, NthField and CountFields: a search for one text in another.
ScriptValue FunctionCall::Search() {
    // InStr with three arguments has its start position first, so its two texts sit one slot
    // later. NthField's field number is its third argument.
    const bool instrWithStart = id_ == Id::InStr && count_ == 3;
    const std::size_t first = instrWithStart ? 1 : 0;
    const int number = instrWithStart ? Count(0) : id_ == Id::NthField ? Count(2) : 0;
    const String& s = Text(first);
    const String& find = Text(first + 1);
    // Charged for the worst case before searching. For example, 1000 bytes searched for 10 bytes
    // costs 11000 bytes' worth of steps.
    budget_.ChargeBytes(SearchCost(s.size(), find.size()), offset_);
    switch (id_) {
    case Id::InStr: return ScriptValue::FromInteger(instrWithStart ? InStr(number, s, find) : InStr(s, find));
    case Id::NthField: return ScriptValue::FromText(NthField(s, find, number));
    case Id::CountFields: return ScriptValue::FromInteger(CountFields(s, find));
    // Only Replace reaches here. It is charged again for copying s and with, and its result is
    // length-checked because with may be longer than find.
    default: {
        const String& with = Text(2);
        budget_.ChargeBytes(s.size() + with.size(), offset_);
        return TextResult(Replace(s, find, with));
    }
    }
}

ScriptValue FunctionCall::ReplaceAllOf() {
    const String& s = Text(0);
    const String& find = Text(1);
    const String& with = Text(2);
    // An empty find leaves the text as it is; the converted first argument is returned.
    if (find.empty()) return std::move(args_[0]);
    // Count the matches first, so that a result past the limit is never built.
    budget_.ChargeBytes(SearchCost(s.size(), find.size()), offset_);
    // CountFields gives one more than the matches. For example, "a,b,c" with "," gives 3 fields,
    // so 2 matches.
    const std::uint64_t matches = static_cast<std::uint64_t>(CountFields(s, find)) - 1;
    const std::uint64_t removed = matches * find.size();
    // For example, "a,b,c" (5 bytes) with "," replaced by "--" gives 5 - 2 + 4 = 7 bytes.
    const std::uint64_t length = s.size() - removed + matches * with.size();
    ScriptBudget::CheckTextLength(length, offset_);
    // Charged again, because ReplaceAll searches once more and writes length bytes.
    budget_.ChargeBytes(SearchCost(s.size(), find.size()) + length, offset_);
    return ScriptValue::FromText(ReplaceAll(s, find, with));
}

// CDbl reads a number as BASIC dialects do, but unlike Val it refuses text that is not one.
ScriptValue FunctionCall::CDblOf() {
    ScriptValue& v = args_[0];
    // Numbers pass through as doubles, so the integer 3 becomes the double 3.
    if (v.IsNumber()) return ScriptValue::FromDouble(v.Number());
    if (!v.IsText()) Mismatch(0, "a number or text");
    const std::string_view s = v.Text();
    budget_.ChargeBytes(s.size(), offset_);
    // Returns the index just past the run of ASCII digits that starts at i.
    auto digits = [&](std::size_t i) {
        while (i < s.size() && utf8::IsAsciiDigit(s[i])) ++i;
        return i;
    };
    // Accepts blanks, an optional sign, digits, an optional fraction and an optional exponent,
    // then blanks. For example, " -1.5e3 ", ".5" and "1." pass, while "." and "1e" fail.
    std::size_t i = 0;
    while (i < s.size() && utf8::IsBlankOrTab(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t intEnd = digits(i);
    bool any = intEnd > i;
    i = intEnd;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fracEnd = digits(i + 1);
        any = any || fracEnd > i + 1;
        i = fracEnd;
    }
    if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const std::size_t expEnd = digits(k);
        // An exponent with no digits fails the whole text, even when digits come before it.
        any = expEnd > k;
        i = expEnd;
    }
    while (i < s.size() && utf8::IsBlankOrTab(s[i])) ++i;
    if (!any || i != s.size())
        Fail(ScriptErrorNumber::TypeMismatch, "Type mismatch: CDbl cannot read a number from the text " + Quote(s));
    // The text has the form of a number, so Val reads it; Finite still rejects a result that is
    // not finite.
    return Finite(Val(s));
}

ScriptValue FunctionCall::Rounded(double (*round)(double)) {
    const ScriptValue& v = Number(0);
    // Integers are already whole and keep their integer kind. Doubles stay doubles, so Round(2.5)
    // gives 3.0 and Round(-2.5) gives -3.0.
    if (v.IsInteger()) return v;
    return ScriptValue::FromDouble(round(v.Number()));
}

ScriptValue FunctionCall::Extreme(Extremum which) {
    const bool wantMax = which == Extremum::Largest;
    bool allIntegers = true;
    // Number(i) comes first in the &&, so every argument is type-checked even after a double has
    // been seen.
    for (std::size_t i = 0; i < count_; ++i) allIntegers = Number(i).IsInteger() && allIntegers;
    std::size_t best = 0;
    for (std::size_t i = 1; i < count_; ++i) {
        // When all are integers they compare as int64, which keeps precision past 2^53; otherwise
        // they compare as doubles. A tie keeps the earlier argument, since only a strict
        // improvement moves best.
        const bool better = allIntegers ? (wantMax ? args_[i].Integer() > args_[best].Integer()
                                                   : args_[i].Integer() < args_[best].Integer())
                                        : (wantMax ? args_[i].Number() > args_[best].Number()
                                                   : args_[i].Number() < args_[best].Number());
        if (better) best = i;
    }
    // Min(3, 7) gives the integer 3, Min(3, 2.5) the double 2.5, and Max(3, 2.5) the double 3.
    if (allIntegers) return args_[best];
    return ScriptValue::FromDouble(args_[best].Number());
}

ScriptValue FunctionCall::ChrOf() {
    const double code = Number(0).Number();
    // The valid codes run from 0 to 0x10FFFF, leaving out the surrogates 0xD800 to 0xDFFF. NaN
    // fails every comparison and is rejected. A fraction such as 65.7 passes, and the cast
    // truncates it to 65.
    const bool valid = code >= 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000);
    if (!valid)
        Fail(ScriptErrorNumber::OutOfRange, "Value out of range: Chr needs a character code from 0 to 1114111, "
                                            "outside 55296 to 57343, not " +
                                                args_[0].ToText());
    return ScriptValue::FromText(Chr(static_cast<int>(code)));
}

}  // namespace

// A linear search through the table with SameName; an unknown name gives nullptr.
const ScriptFunctionInfo* ScriptFunctions::Find(std::string_view name) {
    for (const ScriptFunctionInfo& info : kFunctions)
        if (ScriptLexer::SameName(info.name, name)) return &info;
    return nullptr;
}

// No bounds check is made, so id must be one of the table's ids.
const ScriptFunctionInfo& ScriptFunctions::Info(ScriptFunctionId id) {
    return kFunctions[static_cast<std::size_t>(id)];
}

// Builds a FunctionCall used once. The caller's values may be left converted or moved from.
ScriptValue ScriptFunctions::Call(ScriptFunctionId id, ScriptValue* args, std::size_t count, std::uint32_t offset,
                                  ScriptBudget& budget) {
    return FunctionCall(id, args, count, offset, budget).Run();
}

}  // namespace fw::script
