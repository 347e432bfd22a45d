// A control with a place on its window: position and size in pixels from the top-left corner of
// the window's content (also for controls on a page of a page panel), visibility, enabling, a
// font, a help tag, and the edges it is locked to when the window changes size.
#pragma once

#include <memory>
#include <string_view>

#include "framework/ui/Control.h"

namespace fw {

class PagePanel;

class RectControl : public Control {
public:
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    // The control's own flag. IsShown() adds its panel page and its panel's visibility.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsShown() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Both the control and the window accept input (the window is open).
    bool AcceptsInput() const;

    const String& HelpTag() const { return helpTag_; }
    void SetHelpTag(std::string_view text);

    bool LockLeft() const { return lockLeft_; }
    bool LockTop() const { return lockTop_; }
    bool LockRight() const { return lockRight_; }
    bool LockBottom() const { return lockBottom_; }
    void SetLockLeft(bool on) { lockLeft_ = on; }
    void SetLockTop(bool on) { lockTop_ = on; }
    void SetLockRight(bool on) { lockRight_ = on; }
    void SetLockBottom(bool on) { lockBottom_ = on; }

    // "System" is the system's font; a size of 0 is its standard size.
    const String& TextFont() const { return textFont_; }
    void SetTextFont(std::string_view font);
    int TextSize() const { return textSize_; }
    void SetTextSize(int points);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    bool Italic() const { return italic_; }
    void SetItalic(bool italic);
    bool Underline() const { return underline_; }
    void SetUnderline(bool underline);
    // The size that applies: TextSize, or the standard size for 0.
    int EffectiveTextSize() const;

    bool AcceptFocus() const { return acceptFocus_; }
    void SetAcceptFocus(bool accept) { acceptFocus_ = accept; }
    void SetFocus();
    bool HasFocus() const;

    // Places the control on one page of a page panel; it shows only while that page does.
    void SetPanel(const Ref<PagePanel>& panel, int page);
    Ref<PagePanel> Panel() const { return Ref<PagePanel>(panel_.lock()); }
    int PanelIndex() const { return panelIndex_; }

    // Draws the control again at once, also from a job or a yield point. The rectangle is taken
    // as the whole control.
    void RefreshRect(int left, int top, int width, int height, bool eraseBackground = true);
    void Refresh(bool eraseBackground = true);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

    // Framework side: the window moved its edges by these amounts (locks decide what follows).
    void WindowResized(int deltaWidth, int deltaHeight);
    // A key typed while the control has the keyboard focus; true when the control took it.
    virtual bool UserKey(std::string_view key) { return false; }
    // Whether Tab stops at the control (fields, lists, buttons, check boxes, popup menus).
    virtual bool TakesKeyboardFocus() const { return false; }
    // Whether the control is for typing (fields and lists): a window that opens focuses the first.
    virtual bool TakesTyping() const { return false; }
    // Code gave the control the focus with SetFocus (a list ends its cell edit then).
    virtual void FocusRequested() {}
    // The control gained or lost the keyboard focus (a list commits its cell edit on losing it).
    virtual void FocusChanged(bool hasFocus) {}
    // Visibility of the panel or page changed.
    void PanelShownChanged() {
        Notify(ControlAspect::Visibility);
        ShownChanged();
    }

protected:
    RectControl() = default;
    // Whether the control shows may have changed (a panel passes it on to its pages' controls).
    virtual void ShownChanged() {}
    virtual int StandardTextSize() const { return 12; }

private:
    int left_ = 0;
    int top_ = 0;
    int width_ = 80;
    int height_ = 20;
    bool visible_ = true;
    bool enabled_ = true;
    String helpTag_;
    bool lockLeft_ = false;
    bool lockTop_ = false;
    bool lockRight_ = false;
    bool lockBottom_ = false;
    String textFont_ = "System";
    int textSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool acceptFocus_ = true;
    std::weak_ptr<PagePanel> panel_;
    int panelIndex_ = -1;
    // What a window made smaller than a control locked to both opposite edges took beyond the
    // control's size (zero or less): growing the window pays it back first, so the control keeps
    // its distance from both edges once the window is large again.
    int widthShortfall_ = 0;
    int heightShortfall_ = 0;
};

}  // namespace fw
