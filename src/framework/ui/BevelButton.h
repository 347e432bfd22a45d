// A bevel button: a caption or an icon picture (or both), pushed like a push button. The numbered
// layout codes of the old toolkit (icon and caption alignment and placement, bevel, button type)
// are kept as stored; the backends place icon and caption by them.
#pragma once

#include "framework/graphics/Picture.h"
#include "framework/ui/RectControl.h"

namespace fw {

class BevelButton : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::BevelButton; }

    const String& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    Ref<Picture> Icon() const { return icon_; }
    void SetIcon(const Ref<Picture>& icon);
    int IconAlign() const { return iconAlign_; }
    int IconDX() const { return iconDX_; }
    int IconDY() const { return iconDY_; }
    int CaptionAlign() const { return captionAlign_; }
    int CaptionPlacement() const { return captionPlacement_; }
    int ButtonType() const { return buttonType_; }  // 0 push button, 1 toggle, 2 sticky
    int Bevel() const { return bevel_; }
    bool HasMenu() const { return hasMenu_; }
    bool Value() const { return value_; }
    void SetValue(bool down);

    Event<void()> Action;

    void UserPress();

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    bool TakesKeyboardFocus() const override { return true; }
    // Space presses a focused button.
    bool UserKey(std::string_view key) override;

protected:
    virtual void Event_Action() { Action(); }

private:
    String caption_;
    Ref<Picture> icon_;
    int iconAlign_ = 0;
    int iconDX_ = 0;
    int iconDY_ = 0;
    int captionAlign_ = 3;
    int captionPlacement_ = 1;
    int buttonType_ = 0;
    int bevel_ = 0;
    bool hasMenu_ = false;
    bool value_ = false;
};

}  // namespace fw
