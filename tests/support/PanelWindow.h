// A window holding one settings list the way the workflow window holds its panels: 481 pixels
// wide at 8, 99, font size 12, a border, no scroll bar, the stored attributes of the form, and a
// contextual menu whose chosen item goes back to the list. The rows come from the fill function,
// run in the list's Open event; every PropertyChanged is recorded.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/ui/ContextualMenu.h"
#include "framework/ui/Window.h"
#include "propertylist/PropertyListBox.h"

namespace quillark::test {

using Fill = std::function<void(PropertyListBox&)>;

class PanelWindow : public fw::Window {
public:
    explicit PanelWindow(Fill fill, bool withMenu = true) : fill_(std::move(fill)), withMenu_(withMenu) {}

    fw::Ref<PropertyListBox> list;
    fw::Ref<fw::ContextualMenu> menu;
    std::vector<std::pair<std::string, std::string>> changes;  // key, value of each PropertyChanged

protected:
    void Layout() override {
        ApplyAttributes({{"Title", "Workflow"}, {"Width", 497}, {"Height", 400}, {"Visible", true}});
    }

    void CreateControls() override {
        list = AddControl<PropertyListBox>(
            "ListBox2", {{"Left", 8}, {"Top", 99}, {"Width", 481}, {"Height", 139}, {"ColumnCount", 2},
                         {"ColumnWidths", ""}, {"HasHeading", false}, {"ScrollBarVertical", false},
                         {"Border", true}, {"TextFont", "System"}, {"TextSize", 12}, {"SelectionType", 0},
                         {"valColWidthIsPercent", false}, {"useFancyDisplay", false},
                         {"fancyDisplayColor", fw::RGB(0, 0, 0)}, {"fancyBackColor", fw::RGB(0, 0, 0)}});
        menu = AddControl<fw::ContextualMenu>("ContextualMenu1");
        list->Open = [this] {
            if (fill_) fill_(*list);
            if (withMenu_) list->myCMM = menu;
            list->SetHeight(list->rowHeight * (list->ListCount() + 1));
        };
        list->PropertyChanged = [this](const fw::String& key, const fw::String& value) {
            changes.emplace_back(key, value);
        };
        menu->Action = [this](const fw::String& item) { list->UpdatePropertyFromMenu(item); };
    }

private:
    Fill fill_;
    bool withMenu_;
};

// Rows of every kind, as the panels use them.
enum SampleRow {
    kHeader = 0,     // "io": group header
    kText = 1,       // "outputname": editable text with an editor
    kCheck = 2,      // "recursefldr": check box
    kMenu = 3,       // "pagerot": popup menu
    kCombo = 4,      // "dir": combo
    kReadOnly = 5,   // "watchfldr": read-only text with an editor
    kPlain = 6,      // "note": plain text
    kOffMenu = 7,    // "pagemode": disabled popup menu
    kOffText = 8,    // "afterfldr": disabled editable text
    kHeader2 = 9,    // "other": group header
    kLast = 10,      // "transdur": editable text
};

inline void FillSample(PropertyListBox& list) {
    list.AddProperty("io", "Input", PropertyListBox::TypeGroup, "", true);
    list.AddProperty("outputname", "Output name:", PropertyListBox::TypeEditableText, "$F", true);
    list.AddProperty("recursefldr", "Process subfolders", PropertyListBox::TypeCheckBox, "0", true);
    list.AddProperty("pagerot", "Rotation:", PropertyListBox::TypeMenu, "Don't Change", true);
    list.SetMenuList("pagerot", "0;90;180;270;Don't Change");
    list.AddProperty("dir", "Direction:", PropertyListBox::TypeCombo, "90", true);
    list.SetMenuList("dir", "0;90;-;180");
    list.AddProperty("watchfldr", "Folder:", PropertyListBox::TypeReadOnlyText, "(none selected)", true);
    list.AddProperty("note", "Note:", PropertyListBox::TypePlain, "plain", true);
    list.AddProperty("pagemode", "Page mode:", PropertyListBox::TypeMenu, "None", false);
    list.SetMenuList("pagemode", "None;Outlines");
    list.AddProperty("afterfldr", "Rename to:", PropertyListBox::TypeEditableText, "$F.done", false);
    list.AddProperty("other", "Other", PropertyListBox::TypeGroup, "", true);
    list.AddProperty("transdur", "Duration:", PropertyListBox::TypeEditableText, "1", true);
}

inline fw::Ref<PanelWindow> OpenPanel(Fill fill = FillSample, bool withMenu = true) {
    return fw::Window::Create<PanelWindow>(std::move(fill), withMenu);
}

}  // namespace quillark::test
