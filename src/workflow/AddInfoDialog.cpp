/*
 * Builds one info dictionary key entry: a type letter, the key name and a closing ":". For
 * example, Number and Count give "#Count:". DoDialog fills the popup menu and the field from an
 * existing entry, or clears them for a new one, then shows the dialog modally and returns retval.
 * Add sets retval, while Cancel leaves it empty. Typing is filtered key by key in
 * EditField1_KeyDown, and EditField1_TextChange enables Add only for a name that IsValidKeyName
 * accepts, which also covers pasted text.
 */
#include "workflow/AddInfoDialog.h"

#include "framework/ui/Beep.h"
#include "framework/ui/KeyCodes.h"

namespace quillark {

namespace {

// Pairs a menu item with the letter that starts an entry. The array index is the popup's
// ListIndex.
struct ValueType {
    const char* item;
    const char* letter;
};
// In the order of the type menu.
constexpr ValueType kValueTypes[] = {
    {"String", "s"}, {"Date", "d"}, {"Number", "#"}, {"Name", "n"}, {"Boolean", "b"},
};

// The range 33 to 126 is printable ASCII without the space (32) and DEL (127).
bool IsKeyNameByte(unsigned char c) { return c >= 33 && c <= 126; }

}  // namespace

// An empty name fails. Every byte of a multibyte UTF-8 character is 128 or above, so such a name
// fails as well.
bool AddInfoDialog::IsValidKeyName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!IsKeyNameByte(static_cast<unsigned char>(c))) return false;
    return true;
}

void AddInfoDialog::Layout() {
    // A small fixed dialog: its controls do not follow a resize, so it offers none.
    ApplyAttributes({{"Title", "Add Info Dictionary Key"},
                     {"Width", 388},
                     {"Height", 113},
                     {"MinWidth", 64},
                     {"MinHeight", 64},
                     {"MaxWidth", 32000},
                     {"MaxHeight", 32000},
                     {"Frame", static_cast<int>(fw::WindowFrame::MovableModal)},
                     {"Placement", static_cast<int>(fw::WindowPlacement::ParentWindow)},
                     {"CloseButton", true},
                     {"Resizeable", false},
                     {"MaximizeButton", false},
                     {"MinimizeButton", false},
                     {"HasBackColor", false},
                     {"Visible", true}});
}

// The handlers are attached after _CreateControls0 because they use the members it sets.
void AddInfoDialog::CreateControls() {
    _CreateControls0();
    PushButton1->Action = [this] { PushButton1_Action(); };
    PushButton2->Action = [this] { PushButton2_Action(); };
    EditField1->KeyDown = [this](const fw::String& key) { return EditField1_KeyDown(key); };
    EditField1->TextChange = [this] { EditField1_TextChange(); };
}

void AddInfoDialog::_CreateControls0() {
    // Add starts disabled until EditField1_TextChange finds a valid name. Default and Cancel map
    // Return and Escape to Add and Cancel.
    PushButton1 = AddControl<fw::PushButton>(
        "PushButton1", {{"Left", 291}, {"Top", 82}, {"Width", 80}, {"Height", 20}, {"Caption", "Add"},
                        {"Default", true}, {"Cancel", false}, {"Enabled", false}, {"TextFont", "System"},
                        {"TextSize", 12}});
    PushButton2 = AddControl<fw::PushButton>(
        "PushButton2", {{"Left", 199}, {"Top", 82}, {"Width", 80}, {"Height", 20}, {"Caption", "Cancel"},
                        {"Default", false}, {"Cancel", true}, {"TextFont", "System"}, {"TextSize", 12}});
    StaticText1 = AddControl<fw::StaticText>(
        "StaticText1", {{"Left", 6}, {"Top", 12}, {"Width", 119}, {"Height", 16}, {"Text", "Key Name: /"},
                        {"TextAlign", static_cast<int>(fw::StaticText::Alignment::Right)},
                        {"TextFont", "System"}, {"TextSize", 12}});
    StaticText2 = AddControl<fw::StaticText>(
        "StaticText2", {{"Left", 6}, {"Top", 43}, {"Width", 110}, {"Height", 16}, {"Text", "Type:"},
                        {"TextAlign", static_cast<int>(fw::StaticText::Alignment::Right)},
                        {"TextFont", "System"}, {"TextSize", 12}});
    EditField1 = AddControl<fw::EditField>(
        "EditField1", {{"Left", 127}, {"Top", 11}, {"Width", 244}, {"Height", 20}, {"Text", ""},
                       {"Multiline", false}, {"Border", true}, {"LimitText", 0}, {"ReadOnly", false},
                       {"TextFont", "System"}, {"TextSize", 12}});
    // The items, separated by "\r", follow the order of kValueTypes, so ListIndex 0 is String.
    PopupMenu1 = AddControl<fw::PopupMenu>(
        "PopupMenu1", {{"Left", 127}, {"Top", 42}, {"Width", 152}, {"Height", 20},
                       {"InitialValue", "String\rDate\rNumber\rName\rBoolean\r"}, {"ListIndex", 0},
                       {"TextFont", "System"}, {"TextSize", 12}});
}

fw::String AddInfoDialog::DoDialog(std::string_view entry) {
    if (entry.empty()) {
        PopupMenu1->SetListIndex(0);
        EditField1->SetFocus();
    } else {
        // A letter that matches no type leaves the index at 0, which is String.
        int index = 0;
        const fw::String letter = fw::Left(entry, 1);
        for (int i = 0; i < static_cast<int>(std::size(kValueTypes)); ++i) {
            // The letters are compared by their code: "s" and "S" alike, "#" only as itself.
            if (fw::Equals(letter, kValueTypes[i].letter)) index = i;
        }
        PopupMenu1->SetListIndex(index);
        // The entry less its type letter and the ":" that ends the label.
        EditField1->SetText(fw::Mid(entry, 2, fw::Len(entry) - 2));
        EditField1->SetFocus();
        // Called so that Add is enabled for a valid preloaded name at once. A new entry leaves Add
        // disabled.
        EditField1_TextChange();
    }
    ShowModal();
    Close();
    return retval;
}

// A ListIndex outside the table falls back to the first letter, "s".
void AddInfoDialog::PushButton1_Action() {
    const fw::String& name = EditField1->Text();
    if (name.empty()) {
        retval.clear();
    } else {
        const int index = PopupMenu1->ListIndex();
        const char* letter = index >= 0 && index < static_cast<int>(std::size(kValueTypes))
                                 ? kValueTypes[index].letter
                                 : kValueTypes[0].letter;
        retval = letter + name + ":";
    }
    Hide();
}

void AddInfoDialog::PushButton2_Action() {
    retval.clear();
    Hide();
}

// Returning true keeps the key out of the field, and false lets it through. A space, code 32, gets
// a beep.
bool AddInfoDialog::EditField1_KeyDown(const fw::String& key) {
    const int code = fw::Asc(key);
    if (code >= 33 && code <= 126) return false;
    if (code == fw::keys::kBackspace || code == fw::keys::kLeft || code == fw::keys::kRight) return false;
    // Return and Escape are left to the dialog's default and cancel buttons.
    if (code == fw::keys::kReturn || code == fw::keys::kEnter || code == fw::keys::kEscape) return false;
    fw::Beep();
    return true;
}

void AddInfoDialog::EditField1_TextChange() {
    // A pasted name is not filtered key by key: a blank or a line end in it would break the
    // workflow file's key line, so such a name cannot be added.
    PushButton1->SetEnabled(IsValidKeyName(EditField1->Text()));
}

}  // namespace quillark
