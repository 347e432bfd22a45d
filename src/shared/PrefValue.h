// The value of one preferences entry: an Integer, Single, Double, String, Boolean, a shared Date,
// the index of a colour in the store's colour list, or a window rectangle. The entry's type code
// says which; a value of the wrong kind reads as the neutral value of the kind asked for.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "framework/text/Date.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace quillark {

// The type codes of entries, which also tag the records of the preferences file.
enum PrefType : int {
    kPrefNone = 0,
    kPrefInteger = 2,
    kPrefDouble = 5,
    kPrefString = 8,
    kPrefBoolean = 11,
    kPrefSingle = 31,
    kPrefDate = 32,
    kPrefColor = 33,
    kPrefWindowRect = 34,
};

// Top, left, height and width of a window, each a signed 16-bit number.
struct WindowRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t height = 0;
    std::int16_t width = 0;

    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

class PrefValue {
public:
    struct ColorIndex {
        std::int32_t index = 0;
        friend bool operator==(const ColorIndex&, const ColorIndex&) = default;
    };

    PrefValue() = default;  // the placeholder's value: nothing
    explicit PrefValue(std::int32_t v) : value_(v) {}
    explicit PrefValue(float v) : value_(v) {}
    explicit PrefValue(double v) : value_(v) {}
    explicit PrefValue(fw::String v) : value_(std::move(v)) {}
    PrefValue(const char*) = delete;  // would otherwise become a Boolean
    explicit PrefValue(bool v) : value_(v) {}
    explicit PrefValue(fw::Ref<fw::Date> v) : value_(std::move(v)) {}
    explicit PrefValue(ColorIndex v) : value_(v) {}
    explicit PrefValue(WindowRect v) : value_(v) {}

    std::int32_t IntegerValue() const;
    float SingleValue() const;
    double DoubleValue() const;
    fw::String StringValue() const;
    // The text of a String value without a copy; the empty text for other kinds.
    const fw::String& Text() const;
    bool BooleanValue() const;
    fw::Ref<fw::Date> DateValue() const;
    std::int32_t ColorIndexValue() const;
    WindowRect WindowRectValue() const;

    // Whether the value is one of the five plain kinds (Integer, Single, Double, String, Boolean).
    bool IsPlain() const;
    // This plain value as the plain kind of `typeCode`, for an entry that keeps its first type
    // when a value of another kind is stored under its name.
    PrefValue ConvertedTo(int typeCode) const;

private:
    std::variant<std::monostate, std::int32_t, float, double, fw::String, bool, fw::Ref<fw::Date>,
                 ColorIndex, WindowRect>
        value_;
};

}  // namespace quillark
