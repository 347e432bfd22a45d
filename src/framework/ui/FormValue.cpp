/*
 * Converts a stored form value to whichever kind a reader asks for. Colours pack into one integer
 * as red << 16 | green << 8 | blue, and AsColor unpacks any other kind from AsInteger the same
 * way.
 */
#include "framework/ui/FormValue.h"

namespace fw {

int FormValue::AsInteger() const {
    switch (type_) {
    case Type::Integer: return integer_;
    case Type::Boolean: return boolean_ ? 1 : 0;
    // For example, red 1, green 2, blue 3 gives 65536 + 512 + 3 = 66051, which AsText then shows
    // as "66051".
    case Type::Color: return (color_.red << 16) | (color_.green << 8) | color_.blue;
    case Type::Text: return ToInteger(Val(text_));
    }
    return 0;
}

bool FormValue::AsBoolean() const {
    switch (type_) {
    case Type::Boolean: return boolean_;
    case Type::Integer: return integer_ != 0;
    case Type::Color: return AsInteger() != 0;
    case Type::Text: return Equals(text_, "True") || Val(text_) != 0;
    }
    return false;
}

fw::Color FormValue::AsColor() const {
    if (type_ == Type::Color) return color_;
    const int v = AsInteger();
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

String FormValue::AsText() const {
    switch (type_) {
    case Type::Text: return text_;
    case Type::Integer: return Str(integer_);
    case Type::Boolean: return boolean_ ? "True" : "False";
    case Type::Color: return Str(AsInteger());
    }
    return {};
}

}  // namespace fw
