// Conversions between the kinds of preference values. Numbers are read and written without the
// locale; conversions to integers truncate toward zero and saturate.
#include "shared/PrefValue.h"

#include <charconv>
#include <limits>

#include "shared/CommonLib.h"

namespace quillark {

namespace {

// Merges the lambdas into one callable that has all their call operators, so std::visit runs the
// one that fits the held alternative. The trailing generic `const auto&` lambda takes whatever no
// other lambda matches: the empty value, a Date, a ColorIndex or a WindowRect.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets `Overloaded{...}` deduce its base classes from the lambdas it is given.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A double outside the float range becomes an infinity rather than undefined behaviour.
float ToSingle(double d) {
    // Anything beyond the largest finite float becomes an infinity of the same sign, e.g. 1e39
    // gives +inf. A NaN fails both tests and is cast as it is.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// The shortest text that reads back as the same Single ("0.1", not the widened double's digits).
fw::String SingleToString(float f) {
    // std::to_chars without a format gives the shortest round-trip text, which fits easily in 64
    // bytes. result.ptr marks the end of what was written.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    return fw::String(buffer, result.ptr);
}

}  // namespace

std::int32_t PrefValue::IntegerValue() const {
    // Numbers and parsed strings go through fw::ToInteger; false is 0 and true is 1. Every
    // non-plain kind reads as 0.
    return std::visit(Overloaded{
                          [](std::int32_t v) { return v; },
                          [](float v) { return fw::ToInteger(v); },
                          [](double v) { return fw::ToInteger(v); },
                          [](const fw::String& v) { return fw::ToInteger(fw::Val(v)); },
                          [](bool v) { return std::int32_t(v ? 1 : 0); },
                          [](const auto&) { return std::int32_t(0); },
                      },
                      value_);
}

float PrefValue::SingleValue() const {
    // A held float is returned as it is. Every other kind goes through DoubleValue and ToSingle,
    // so a Double above the float range reads as an infinity.
    if (const float* f = std::get_if<float>(&value_)) return *f;
    return ToSingle(DoubleValue());
}

double PrefValue::DoubleValue() const {
    return std::visit(Overloaded{
                          [](std::int32_t v) { return double(v); },
                          [](float v) { return double(v); },
                          [](double v) { return v; },
                          [](const fw::String& v) { return fw::Val(v); },
                          [](bool v) { return v ? 1.0 : 0.0; },
                          [](const auto&) { return 0.0; },
                      },
                      value_);
}

// A Single is written through SingleToString rather than widened to double: 0.1f reads "0.1", not
// the double's 0.100000001….
fw::String PrefValue::StringValue() const {
    return std::visit(Overloaded{
                          [](std::int32_t v) { return fw::Str(v); },
                          [](float v) { return SingleToString(v); },
                          [](double v) { return fw::Str(v); },
                          [](const fw::String& v) { return v; },
                          [](bool v) { return CommonLib::Bool2String(v, 0); },
                          [](const auto&) { return fw::String(); },
                      },
                      value_);
}

// The static empty text gives non-String kinds a reference that stays valid. For a String, the
// reference lasts only while this value holds that String.
const fw::String& PrefValue::Text() const {
    static const fw::String empty;
    const auto* text = std::get_if<fw::String>(&value_);
    return text ? *text : empty;
}

// A NaN compares unequal to 0, so a NaN Single or Double reads as true.
bool PrefValue::BooleanValue() const {
    return std::visit(Overloaded{
                          [](std::int32_t v) { return v != 0; },
                          [](float v) { return v != 0; },
                          [](double v) { return v != 0; },
                          [](const fw::String& v) { return CommonLib::String2Bool(v); },
                          [](bool v) { return v; },
                          [](const auto&) { return false; },
                      },
                      value_);
}

fw::Ref<fw::Date> PrefValue::DateValue() const {
    if (const auto* d = std::get_if<fw::Ref<fw::Date>>(&value_)) return *d;
    return nullptr;
}

std::int32_t PrefValue::ColorIndexValue() const {
    if (const auto* c = std::get_if<ColorIndex>(&value_)) return c->index;
    return 0;
}

WindowRect PrefValue::WindowRectValue() const {
    if (const auto* r = std::get_if<WindowRect>(&value_)) return *r;
    return {};
}

// The empty value and the Date, colour and rectangle kinds are not plain.
bool PrefValue::IsPlain() const {
    return std::holds_alternative<std::int32_t>(value_) || std::holds_alternative<float>(value_) ||
           std::holds_alternative<double>(value_) || std::holds_alternative<fw::String>(value_) ||
           std::holds_alternative<bool>(value_);
}

// Each plain code is built from the getter of its kind. For example, a Double 2.7 converted to
// kPrefInteger becomes 2. Any other code returns an unchanged copy of this value.
PrefValue PrefValue::ConvertedTo(int typeCode) const {
    switch (typeCode) {
    case kPrefInteger: return PrefValue(IntegerValue());
    case kPrefSingle: return PrefValue(SingleValue());
    case kPrefDouble: return PrefValue(DoubleValue());
    case kPrefString: return PrefValue(StringValue());
    case kPrefBoolean: return PrefValue(BooleanValue());
    default: return *this;
    }
}

}  // namespace quillark
