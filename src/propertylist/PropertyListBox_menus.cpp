// PropertyListBox: the menu lists of menu and combo rows, the contextual menu that shows them,
// and values by position in a menu list.
#include "propertylist/PropertyListBox.h"

#include <vector>

#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

// Items are the fields between ";" (";" is ASCII, so a byte search cannot split a character).
// Empty fields are items too; an empty list has none.
std::vector<fw::String> MenuItems(std::string_view list) {
    std::vector<fw::String> items;
    if (list.empty()) return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semicolon = list.find(';', start);
        if (semicolon == std::string_view::npos) {
            items.emplace_back(list.substr(start));
            return items;
        }
        items.emplace_back(list.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

}  // namespace

void PropertyListBox::SetMenuList(std::string_view key, std::string_view list) {
    const fw::String text(list);
    const int r = FindRow(key);
    if (!IsPropertyRow(r)) return;
    valLists[static_cast<std::size_t>(r)] = text;
    ++menusRevision_;
}

void PropertyListBox::OpenMenu(int row) {
    fw::Ref<fw::ContextualMenu> menu = myCMM;  // the owner may drop it while the menu is open
    menu->DeleteAllRows();
    for (const fw::String& item : MenuItems(valLists[static_cast<std::size_t>(row)])) {
        if (item == "-") menu->AddSeparator();
        else menu->AddRow(item);
        fw::Yield();
    }
    menuUpdateRow = row;
    menu->Open();
}

void PropertyListBox::UpdatePropertyFromMenu(std::string_view item) {
    const int row = menuUpdateRow;
    if (row < 0 || row >= ListCount()) return;
    const fw::String text(item);
    SetCell(row, ValueColumn, text);
    // A combo row being typed in gets the item in its open editor too.
    if (curEditRow == row) {
        if (fw::Ref<fw::EditField> editor = ActiveCell(); editor && EditRow() == row) editor->SetText(text);
    }
    RaisePropertyChanged(row, text);
}

int PropertyListBox::GetValueIndex(std::string_view key) {
    const int r = FindRow(key);
    const int type = TypeOf(r);
    if (type != TypeMenu && type != TypeCombo) return 0;
    const fw::String& value = CellText(r, ValueColumn);
    const fw::String& list = valLists[static_cast<std::size_t>(r)];
    // A job asks this on every page. A menu's list is short: it is looked at in place, with no
    // yield. A long one is scanned yielding, on copies of value and list read together, so that
    // the answer fits one state of the row whatever the user changes meanwhile.
    if (list.size() <= kShortMenuList) return MenuPosition(list, value, Yielding::No);
    return MenuPosition(fw::String(list), fw::String(value), Yielding::Yes);
}

int PropertyListBox::MenuPosition(std::string_view items, std::string_view value, Yielding yielding) {
    if (items.empty()) return 0;
    std::size_t start = 0;
    for (int index = 1;; ++index) {
        const std::size_t semicolon = items.find(';', start);
        const std::size_t end = semicolon == std::string_view::npos ? items.size() : semicolon;
        if (TextsMatch(items.substr(start, end - start), value)) return index;
        if (semicolon == std::string_view::npos) return 0;
        start = semicolon + 1;
        if (yielding == Yielding::Yes) fw::Yield();
    }
}

void PropertyListBox::SetValueIndex(std::string_view key, int index) {
    const int r = FindRow(key);
    const int type = TypeOf(r);
    if (type != TypeMenu && type != TypeCombo) return;
    const std::vector<fw::String> items = MenuItems(valLists[static_cast<std::size_t>(r)]);
    if (index < 1 || index > static_cast<int>(items.size())) return;
    const fw::String text = items[static_cast<std::size_t>(index) - 1];
    SetCell(r, ValueColumn, text);
    RaisePropertyChanged(r, text);
}

}  // namespace quillark
