/*
 * A modal editor for one long text value. Layout sets the window's frame, size and title.
 * CreateControls builds OK, Cancel and a multi-line field and wires their events to the member
 * handlers. OK and Cancel only record the choice in editResult and hide the window, so the caller
 * can still read the field's text before it closes the window.
 */
#include "propertylist/TextEditWindow.h"

#include "framework/ui/Beep.h"

namespace quillark {

void TextEditWindow::Layout() {
    // The window opens at 559 by 367 pixels and can be resized down to 64 by 64.
    ApplyAttributes({{"Frame", static_cast<int>(fw::WindowFrame::MovableModal)},
                     {"Width", 559},
                     {"Height", 367},
                     {"MinWidth", 64},
                     {"MinHeight", 64},
                     {"MaxWidth", 32000},
                     {"MaxHeight", 32000},
                     {"Placement", static_cast<int>(fw::WindowPlacement::Default)},
                     {"Title", "Edit Text"},
                     {"CloseButton", true},
                     {"Resizeable", true},
                     {"MaximizeButton", true},
                     {"MinimizeButton", true},
                     {"HasBackColor", false},
                     {"Visible", true}});
}

void TextEditWindow::CreateControls() {
    // Tab order: OK, Cancel, the field. The buttons keep their distance from the bottom-right
    // corner; the field follows all four edges.
    PushButton1 = AddControl<fw::PushButton>(
        "PushButton1", {{"Left", 474}, {"Top", 329}, {"Width", 69}, {"Height", 20}, {"Caption", "OK"},
                        {"Default", true}, {"Cancel", false}, {"LockLeft", false}, {"LockTop", false},
                        {"LockRight", true}, {"LockBottom", true}, {"TextFont", "System"}, {"TextSize", 12}});
    // Cancel ends at 393 + 69 = 462, twelve pixels left of OK at 474. OK ends at 543, sixteen
    // pixels from the right edge. Both span 329 to 349, eighteen pixels above the bottom.
    PushButton2 = AddControl<fw::PushButton>(
        "PushButton2", {{"Left", 393}, {"Top", 329}, {"Width", 69}, {"Height", 20}, {"Caption", "Cancel"},
                        {"Default", false}, {"Cancel", false}, {"LockLeft", false}, {"LockTop", false},
                        {"LockRight", true}, {"LockBottom", true}, {"TextFont", "System"}, {"TextSize", 12}});
    // The field fills the top 318 pixels, leaving the strip below it for the buttons.
    EditField1 = AddControl<fw::EditField>(
        "EditField1", {{"Left", 0},
                       {"Top", 0},
                       {"Width", 558},
                       {"Height", 318},
                       {"Text", ""},
                       {"Multiline", true},
                       {"ScrollbarVertical", true},
                       {"ScrollbarHorizontal", false},
                       {"Border", false},
                       {"Styled", false},
                       {"TextFont", "System"},
                       {"TextSize", 12},
                       {"TextColor", fw::RGB(0, 0, 0)},
                       {"BackColor", fw::RGB(255, 255, 255)},
                       {"Alignment", 1},
                       {"ReadOnly", false},
                       {"LimitText", 0},
                       {"Password", false},
                       {"AcceptTabs", false},
                       {"UseFocusRing", true},
                       {"LockLeft", true},
                       {"LockTop", true},
                       {"LockRight", true},
                       {"LockBottom", true}});
    PushButton1->Action = [this] { PushButton1_Action(); };
    PushButton2->Action = [this] { PushButton2_Action(); };
    // The handler's result goes back to the field, so true keeps the key out of the text.
    EditField1->KeyDown = [this](const fw::String& key) { return EditField1_KeyDown(key); };
}

void TextEditWindow::PushButton1_Action() {
    editResult = true;
    // Hiding rather than closing ends the modal wait but keeps the field and editResult readable.
    // PropertyListBox::EditWithEditor reads them, then closes the window itself.
    Hide();
}

void TextEditWindow::PushButton2_Action() {
    editResult = false;
    Hide();
}

bool TextEditWindow::EditField1_KeyDown(const fw::String& key) {
    // The value is one line of a setting: a typed line break is refused.
    if (fw::Asc(key) == 13) {
        fw::Beep();
        // Any other key returns false and is typed as usual.
        return true;
    }
    return false;
}

}  // namespace quillark
