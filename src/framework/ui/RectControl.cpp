/*
 * Implements the geometry, visibility, font, focus and panel placement that placed controls share.
 * Setters store the value and notify the matching ControlAspect, most of them only on a real
 * change; width, height and text size never go below zero. Whether a control shows combines its
 * own flag with the page of a weakly held page panel. Focus lives in the owning window, and these
 * methods ask the window about it and update it. WindowResized moves or stretches the control by
 * its edge locks and carries any size the window took beyond zero as a shortfall.
 */
#include "framework/ui/RectControl.h"

#include <algorithm>

#include "framework/ui/PagePanel.h"
#include "framework/ui/UiBackend.h"
#include "framework/ui/Window.h"

namespace fw {

void RectControl::SetLeft(int left) {
    if (left == left_) return;
    left_ = left;
    Notify(ControlAspect::Geometry);
}

void RectControl::SetTop(int top) {
    if (top == top_) return;
    top_ = top;
    Notify(ControlAspect::Geometry);
}

void RectControl::SetWidth(int width) {
    // A negative width is stored as 0; the same applies to height. Example: SetWidth(-10) on a
    // width of 0 changes nothing and sends no notification.
    width = std::max(0, width);
    if (width == width_) return;
    width_ = width;
    Notify(ControlAspect::Geometry);
}

void RectControl::SetHeight(int height) {
    height = std::max(0, height);
    if (height == height_) return;
    height_ = height;
    Notify(ControlAspect::Geometry);
}

void RectControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Hiding the focused control, or a flag change that leaves it unshown, sets the window's focus
    // to none, so keys stop going to an invisible control.
    if (!IsShown() && HasFocus()) {
        if (auto* window = WindowPointer()) window->SetFocusControl(nullptr);
    }
    Notify(ControlAspect::Visibility);
    // Subclasses hear of the change after observers have been notified, so a panel can pass it on
    // to the controls on its pages.
    ShownChanged();
}

bool RectControl::IsShown() const {
    if (!visible_) return false;
    auto panel = panel_.lock();
    // A control on no panel, or whose panel no longer exists, shows by its own flag alone.
    if (!panel) return true;
    // The control shows only while the panel's current page is its page and the panel itself
    // reports that it is shown.
    return panel->Value() == panelIndex_ && panel->IsShown();
}

void RectControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Notify(ControlAspect::Enabled);
}

// Input needs a live control, the enabled flag and IsShown. A control hidden by its panel page
// refuses input even while Visible is true.
bool RectControl::AcceptsInput() const { return IsLive() && enabled_ && IsShown(); }

void RectControl::SetHelpTag(std::string_view text) {
    if (text == helpTag_) return;
    helpTag_ = String(text);
    Notify(ControlAspect::HelpTag);
}

void RectControl::SetTextFont(std::string_view font) {
    textFont_ = String(font);
    Notify(ControlAspect::Font);
}

void RectControl::SetTextSize(int points) {
    textSize_ = std::max(0, points);
    Notify(ControlAspect::Font);
}

void RectControl::SetBold(bool bold) {
    bold_ = bold;
    Notify(ControlAspect::Font);
}

void RectControl::SetItalic(bool italic) {
    italic_ = italic;
    Notify(ControlAspect::Font);
}

void RectControl::SetUnderline(bool underline) {
    underline_ = underline;
    Notify(ControlAspect::Font);
}

// A TextSize of 0 falls back to StandardTextSize, which is 12 unless a subclass overrides it.
int RectControl::EffectiveTextSize() const { return textSize_ > 0 ? textSize_ : StandardTextSize(); }

void RectControl::SetFocus() {
    if (auto* window = WindowPointer()) {
        // The window is told first, so HasFocus is already true when FocusRequested and the Focus
        // notification run. A control with no window ignores the call.
        window->SetFocusControl(this);
        FocusRequested();
        Notify(ControlAspect::Focus);
    }
}

bool RectControl::HasFocus() const {
    auto* window = WindowPointer();
    return window && window->Focus().Get() == this;
}

void RectControl::SetPanel(const Ref<PagePanel>& panel, int page) {
    panel_ = panel.Shared();
    panelIndex_ = page;
    Notify(ControlAspect::Visibility);
}

void RectControl::RefreshRect(int, int, int, int, bool) {
    // The rectangle is taken as the whole control (callers pass the control's own place).
    Notify(ControlAspect::Repaint);
    // Observers get the Repaint notification even before the control is live; only the backend
    // request needs a live control that has a window.
    if (!IsLive()) return;
    // The backend gets the control's own rectangle whatever the arguments were, so a partial
    // rectangle still repaints the whole control.
    if (auto* window = WindowPointer()) UiBackend::Current().RefreshRequested(*window, this, left_, top_, width_, height_);
}

// Passes the control's own place, which RefreshRect would use anyway.
void RectControl::Refresh(bool eraseBackground) { RefreshRect(left_, top_, width_, height_, eraseBackground); }

namespace {

// The size a stretched control takes for a change of the window, and what is left owed.
int StretchedSize(int size, int delta, int& shortfall) {
    // Example: a width of 100 and a window that shrinks by 150 give wanted -50, size 0 and
    // shortfall -50. Growing the window by 80 then gives wanted 30, so the control comes back at
    // 30, not 80.
    const int wanted = size + shortfall + delta;
    shortfall = std::min(0, wanted);
    return std::max(0, wanted);
}

}  // namespace

void RectControl::WindowResized(int deltaWidth, int deltaHeight) {
    // A control locked only to the right moves with the right edge. Locked to both sides, it
    // stretches instead. Without a right lock, nothing changes horizontally.
    if (lockRight_) {
        if (lockLeft_) SetWidth(StretchedSize(width_, deltaWidth, widthShortfall_));
        else SetLeft(left_ + deltaWidth);
    }
    // Vertically it works the same way: bottom only moves the control, top and bottom together
    // stretch it.
    if (lockBottom_) {
        if (lockTop_) SetHeight(StretchedSize(height_, deltaHeight, heightShortfall_));
        else SetTop(top_ + deltaHeight);
    }
}

bool RectControl::ApplyAttribute(std::string_view name, const FormValue& value) {
    // Each known name maps to its setter. PanelIndex sets the page directly, without a
    // notification. Unknown names go to Control::ApplyAttribute, whose answer is returned
    // unchanged.
    if (Equals(name, "Left")) SetLeft(value.AsInteger());
    else if (Equals(name, "Top")) SetTop(value.AsInteger());
    else if (Equals(name, "Width")) SetWidth(value.AsInteger());
    else if (Equals(name, "Height")) SetHeight(value.AsInteger());
    else if (Equals(name, "Visible")) SetVisible(value.AsBoolean());
    else if (Equals(name, "Enabled")) SetEnabled(value.AsBoolean());
    else if (Equals(name, "HelpTag")) SetHelpTag(value.AsText());
    else if (Equals(name, "LockLeft")) SetLockLeft(value.AsBoolean());
    else if (Equals(name, "LockTop")) SetLockTop(value.AsBoolean());
    else if (Equals(name, "LockRight")) SetLockRight(value.AsBoolean());
    else if (Equals(name, "LockBottom")) SetLockBottom(value.AsBoolean());
    else if (Equals(name, "TextFont")) SetTextFont(value.AsText());
    else if (Equals(name, "TextSize")) SetTextSize(value.AsInteger());
    else if (Equals(name, "Bold")) SetBold(value.AsBoolean());
    else if (Equals(name, "Italic")) SetItalic(value.AsBoolean());
    else if (Equals(name, "Underline")) SetUnderline(value.AsBoolean());
    else if (Equals(name, "AcceptFocus")) SetAcceptFocus(value.AsBoolean());
    else if (Equals(name, "PanelIndex")) panelIndex_ = value.AsInteger();
    else if (Equals(name, "InitialParent")) {
        // The page panel named here holds the control on page PanelIndex.
        auto* window = WindowPointer();
        // Looking up the panel needs the window, so a control that has no window yet finds none.
        auto panel = window ? RefCast<PagePanel>(window->FindControl(value.AsText())) : nullptr;
        // A named control that is missing or is not a PagePanel fails the attribute. An empty name
        // detaches the control from any panel.
        if (!panel && !value.AsText().empty()) return false;
        // Unlike SetPanel, this keeps panelIndex_ as the PanelIndex attribute set it, whichever of
        // the two came first.
        panel_ = panel.Shared();
        Notify(ControlAspect::Visibility);
    } else if (Equals(name, "AutoDeactivate") || Equals(name, "TabStop") || Equals(name, "UseFocusRing") ||
               Equals(name, "DataField") || Equals(name, "DataSource") || Equals(name, "TabIndex") ||
               Equals(name, "TabPanelIndex")) {
        // Stored by the old toolkit's layout; nothing here depends on them.
    } else return Control::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
