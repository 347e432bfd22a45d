/*
 * Builds ScriptValues and converts them. Each factory sets the type tag and only its matching
 * field, leaving the others at their defaults. ToText writes numbers through Str and Booleans as
 * True or False. ConvertToText rewrites a value as its text. KindName gives Integer and Double the
 * same word.
 */
#include "framework/script/ScriptValue.h"

#include <cstdint>

namespace fw::script {

ScriptValue ScriptValue::FromText(String text) {
    ScriptValue v;
    // A default ScriptValue already has type Text, so only the text needs setting.
    v.text_ = std::move(text);
    return v;
}

ScriptValue ScriptValue::FromInteger(std::int64_t n) {
    ScriptValue v;
    v.type_ = ScriptType::Integer;
    v.integer_ = n;
    return v;
}

ScriptValue ScriptValue::FromDouble(double d) {
    ScriptValue v;
    v.type_ = ScriptType::Double;
    v.double_ = d;
    return v;
}

ScriptValue ScriptValue::FromBoolean(bool b) {
    ScriptValue v;
    v.type_ = ScriptType::Boolean;
    v.boolean_ = b;
    return v;
}

ScriptValue ScriptValue::DefaultOf(ScriptType type) {
    switch (type) {
    case ScriptType::Integer: return FromInteger(0);
    case ScriptType::Double: return FromDouble(0);
    case ScriptType::Boolean: return FromBoolean(false);
    case ScriptType::Text: break;
    }
    return ScriptValue();
}

String ScriptValue::ToText() const {
    switch (type_) {
    case ScriptType::Text: return text_;
    case ScriptType::Integer: return Str(integer_);
    case ScriptType::Double: return Str(double_);
    case ScriptType::Boolean: return boolean_ ? "True" : "False";
    }
    return text_;
}

void ScriptValue::ConvertToText() {
    if (type_ == ScriptType::Text) return;
    text_ = ToText();
    type_ = ScriptType::Text;
}

std::int64_t ScriptValue::Truncate(double d) {
    // Only NaN compares unequal to itself, and it gives 0.
    if (!(d == d)) return 0;
    // 2^63 - 1 rounds up to 2^63 as a double, so every value this large would not fit and
    // saturates. For example, 1e19 gives INT64_MAX, while -2.7 truncates to -2.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

const char* ScriptValue::KindName(ScriptType type) {
    switch (type) {
    case ScriptType::Text: return "text";
    case ScriptType::Integer:
    case ScriptType::Double: return "a number";
    case ScriptType::Boolean: return "a Boolean";
    }
    return "text";
}

}  // namespace fw::script
