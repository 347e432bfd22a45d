// A value of the script language: text (UTF-8 bytes), a whole number, a double or a Boolean.
#pragma once

#include <cstdint>
#include <utility>

#include "framework/text/Text.h"

namespace fw::script {

enum class ScriptType : std::uint8_t { Text, Integer, Double, Boolean };

class ScriptValue {
public:
    ScriptValue() = default;
    static ScriptValue FromText(String text);
    static ScriptValue FromInteger(std::int64_t n);
    static ScriptValue FromDouble(double d);
    static ScriptValue FromBoolean(bool b);
    static ScriptValue DefaultOf(ScriptType type);

    ScriptType Type() const { return type_; }
    bool IsText() const { return type_ == ScriptType::Text; }
    bool IsInteger() const { return type_ == ScriptType::Integer; }
    bool IsNumber() const { return type_ == ScriptType::Integer || type_ == ScriptType::Double; }
    bool IsBoolean() const { return type_ == ScriptType::Boolean; }

    std::int64_t Integer() const { return integer_; }
    double Number() const { return type_ == ScriptType::Integer ? static_cast<double>(integer_) : double_; }
    bool Boolean() const { return boolean_; }
    const String& Text() const { return text_; }
    String& MutableText() { return text_; }

    // The value as text: numbers as Str writes them ("592", "0.5"), Booleans "True"/"False".
    String ToText() const;
    // Turns the value into its text in place.
    void ConvertToText();

    // A double as a whole number: truncated toward zero, saturated at the 64-bit limits.
    static std::int64_t Truncate(double d);

    // How a message names the kind of value: "text", "a number", "a Boolean".
    static const char* KindName(ScriptType type);

private:
    ScriptType type_ = ScriptType::Text;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    double double_ = 0;
    String text_;
};

}  // namespace fw::script
