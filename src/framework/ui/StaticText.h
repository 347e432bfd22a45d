// A static text: one or several lines of text the program sets; the user cannot change it.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/ui/RectControl.h"

namespace fw {

class StaticText : public RectControl {
public:
    enum class Alignment { Default = 0, Left = 1, Center = 2, Right = 3 };

    ControlKind Kind() const override { return ControlKind::StaticText; }

    const String& Text() const { return text_; }
    void SetText(std::string_view text);
    Alignment TextAlign() const { return align_; }
    void SetTextAlign(Alignment align);
    Color TextColor() const { return textColor_; }
    void SetTextColor(Color color);
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

private:
    String text_;
    Alignment align_ = Alignment::Default;
    Color textColor_{};
    bool multiline_ = false;
};

}  // namespace fw
