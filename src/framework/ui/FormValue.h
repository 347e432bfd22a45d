// One stored attribute value of a window or control form: an integer (pixels, counts, indexes,
// modes), a Boolean, a colour or a text. Forms are data: ordered lists of named values that the
// window and its controls apply in order when the window is built.
#pragma once

#include <string>
#include <string_view>

#include "framework/graphics/Color.h"
#include "framework/text/Text.h"

namespace fw {

class FormValue {
public:
    enum class Type { Integer, Boolean, Color, Text };

    FormValue(int value) : type_(Type::Integer), integer_(value) {}
    FormValue(bool value) : type_(Type::Boolean), boolean_(value) {}
    FormValue(fw::Color value) : type_(Type::Color), color_(value) {}
    FormValue(const char* value) : type_(Type::Text), text_(value) {}
    FormValue(std::string_view value) : type_(Type::Text), text_(value) {}
    FormValue(String value) : type_(Type::Text), text_(std::move(value)) {}

    Type GetType() const { return type_; }
    // Each accessor converts the way the form reader would: a Boolean is 1 or 0 as an integer,
    // an integer is True when not 0, a text reads as its leading number.
    int AsInteger() const;
    bool AsBoolean() const;
    fw::Color AsColor() const;
    String AsText() const;

private:
    Type type_;
    int integer_ = 0;
    bool boolean_ = false;
    fw::Color color_{};
    String text_;
};

struct FormAttribute {
    std::string_view name;
    FormValue value;
};

}  // namespace fw
