// PropertyListBox: the rows, their types and states, the key lookup and the column layout.
#include "propertylist/PropertyListBox.h"

#include <algorithm>
#include <limits>

#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------------------

bool PropertyListBox::TextsMatch(std::string_view a, std::string_view b) {
    if (fw::Equals(a, b)) return true;
    // Only letters beyond ASCII can still make them equal once upper-cased.
    if (IsAscii(a) && IsAscii(b)) return false;
    return fw::Equals(fw::Uppercase(a), fw::Uppercase(b));
}

bool PropertyListBox::IsTrueWord(std::string_view text) {
    return fw::Equals(text, "1") || fw::Equals(text, "YES") || fw::Equals(text, "TRUE") || fw::Equals(text, "Y") ||
           fw::Equals(text, "T");
}

fw::String PropertyListBox::FoldedKey(std::string_view key) {
    // Upper case is what TextsMatch compares by, beyond ASCII; keys are nearly always ASCII.
    if (!IsAscii(key)) return fw::Uppercase(key);
    fw::String folded(key);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return folded;
}

void PropertyListBox::IndexKeys() const {
    // No yield in here: the index describes the rows as they are when it is done.
    rowOfKey_.clear();
    const int count = ListCount();
    for (int r = 0; r < count; ++r) rowOfKey_.try_emplace(FoldedKey(Cell(r, KeyColumn)), r);
    indexedRowCount_ = count;
}

int PropertyListBox::FindRow(std::string_view key) const {
    // Rows added or removed since the index was built (also while a job's lookup was switched
    // out) change the count: the index is built again.
    if (indexedRowCount_ != ListCount()) IndexKeys();
    const fw::String folded = FoldedKey(key);
    const auto it = rowOfKey_.find(folded);
    if (it != rowOfKey_.end()) {
        const int r = it->second;
        if (r < ListCount() && TextsMatch(Cell(r, KeyColumn), key)) return r;
    }
    // The index lacks the key or names a row that no longer holds it: keys were edited or rows
    // moved in place. The rows answer, and the index is built again if they know the key.
    IndexKeys();
    const auto again = rowOfKey_.find(folded);
    return again == rowOfKey_.end() ? -1 : again->second;
}

bool PropertyListBox::IsPropertyRow(int row) const { return row >= 0 && row < static_cast<int>(types.size()); }

int PropertyListBox::TypeOf(int row) const { return IsPropertyRow(row) ? types[static_cast<std::size_t>(row)] : -1; }

bool PropertyListBox::StateOf(int row) const { return IsPropertyRow(row) && states[static_cast<std::size_t>(row)]; }

int PropertyListBox::RightColumnsWidth() const { return 20 + (ScrollBarVertical() ? scrollbarwidth : 0); }

void PropertyListBox::RequestRepaint() { RefreshRect(Left(), Top(), Width(), Height(), true); }

void PropertyListBox::RaisePropertyChanged(int row, const fw::String& value) {
    // A closed window gets no more events.
    if (!IsLive()) return;
    PropertyChanged(Cell(row, KeyColumn), value);
}

// ---- Opening ----------------------------------------------------------------------------------

void PropertyListBox::Event_Open() {
    rowHeight = EffectiveTextSize() + 5;
    SetDefaultRowHeight(rowHeight);
    SetColumnCount(5);
    SetEnableDrag(false);
    SetEnableDragReorder(false);
    SetColumnAlignment(LabelColumn, AlignRight);
    SetColumnType(LabelColumn, TypeNormal);
    SetColumnAlignment(ValueColumn, AlignLeft);
    SetUseFocusRing(false);
    menuUpdateRow = -1;
    curEditRow = -1;
    valColWidth = 50;
    valColWidthIsPercent = true;
    scrollbarwidth = 16;
    SetHasHeading(false);
    Open();  // the owner adds its rows here
    Resize();
}

bool PropertyListBox::ApplyAttribute(std::string_view name, const fw::FormValue& value) {
    if (fw::Equals(name, "valColWidthIsPercent")) valColWidthIsPercent = value.AsBoolean();
    else if (fw::Equals(name, "useFancyDisplay")) useFancyDisplay = value.AsBoolean();
    else if (fw::Equals(name, "fancyDisplayColor")) fancyDisplayColor = value.AsColor();
    else if (fw::Equals(name, "fancyBackColor")) fancyBackColor = value.AsColor();
    else return fw::Listbox::ApplyAttribute(name, value);
    return true;
}

// ---- Rows -------------------------------------------------------------------------------------

void PropertyListBox::AddProperty(std::string_view key, std::string_view description, int type,
                                  std::string_view value, bool state) {
    AddRow(key);
    const int r = LastIndex();
    SetCell(r, LabelColumn, description);
    SetCell(r, ValueColumn, value);
    // Element r belongs to row r, also if rows were added past this class.
    const std::size_t count = static_cast<std::size_t>(r) + 1;
    types.resize(count, TypePlain);
    states.resize(count, false);
    valLists.resize(count);
    helps.resize(count);
    types[count - 1] = type;
    states[count - 1] = state;
    valLists[count - 1].clear();
    ++menusRevision_;
    helps[count - 1].clear();

    switch (type) {
    case TypeGroup:
        SetCellBold(r, LabelColumn, true);
        SetCellBold(r, ValueColumn, true);
        SetCellType(r, ValueColumn, fw::Listbox::TypeNormal);
        SetCellAlignment(r, LabelColumn, AlignLeft);
        if (!useFancyDisplay) {
            for (int c = LabelColumn; c <= EllipsisColumn; ++c) {
                SetCellBorderTop(r, c, BorderThinSolid);
                SetCellBorderBottom(r, c, BorderThinSolid);
            }
        }
        break;
    case TypeReadOnlyText:
    case TypeMenu:
    case TypePlain:
        SetCellType(r, ValueColumn, fw::Listbox::TypeNormal);
        break;
    case TypeCheckBox:
        SetCellType(r, ValueColumn, fw::Listbox::TypeCheckbox);
        SetCellCheck(r, ValueColumn, IsTrueWord(value));
        break;
    case TypeEditableText:
    case TypeCombo:
        SetCellType(r, ValueColumn, state ? fw::Listbox::TypeEditable : fw::Listbox::TypeNormal);
        break;
    default:
        break;
    }
}

void PropertyListBox::SetType(std::string_view key, int type) {
    const int r = FindRow(key);
    if (!IsPropertyRow(r)) return;
    types[static_cast<std::size_t>(r)] = type;
    switch (type) {
    case TypeGroup:
        SetCellBold(r, LabelColumn, true);
        SetCellBold(r, ValueColumn, true);
        SetCellType(r, ValueColumn, fw::Listbox::TypeNormal);
        SetCellAlignment(r, LabelColumn, AlignLeft);
        break;
    case TypeReadOnlyText:
    case TypeMenu:
        SetCellType(r, ValueColumn, fw::Listbox::TypeNormal);
        break;
    case TypeCheckBox:
        SetCellType(r, ValueColumn, fw::Listbox::TypeCheckbox);
        SetCellCheck(r, ValueColumn, IsTrueWord(Cell(r, ValueColumn)));
        break;
    case TypeEditableText:
    case TypeCombo:
        SetCellType(r, ValueColumn, StateOf(r) ? fw::Listbox::TypeEditable : fw::Listbox::TypeNormal);
        break;
    default:
        break;  // the value cell keeps its type
    }
    const int border = type == TypeGroup ? BorderThinSolid : BorderNone;
    for (int c = LabelColumn; c <= EllipsisColumn; ++c) {
        SetCellBorderTop(r, c, border);
        SetCellBorderBottom(r, c, border);
    }
    RequestRepaint();
}

void PropertyListBox::SetState(std::string_view key, bool state) {
    const int r = FindRow(key);
    if (!IsPropertyRow(r)) return;
    states[static_cast<std::size_t>(r)] = state;
    const int type = TypeOf(r);
    if (type == TypeEditableText || type == TypeCombo)
        SetCellType(r, ValueColumn, state ? fw::Listbox::TypeEditable : fw::Listbox::TypeNormal);
    RequestRepaint();
    SetSelected(r, true);
    SetSelected(r, false);
}

void PropertyListBox::SetGroupState(std::string_view key, bool state) {
    const int r = FindRow(key);
    if (!IsPropertyRow(r)) return;
    states[static_cast<std::size_t>(r)] = state;
    SetSelected(r, true);
    SetSelected(r, false);
    for (int j = r + 1; j < ListCount() && TypeOf(j) > TypeGroup; ++j) SetState(Cell(j, KeyColumn), state);
}

void PropertyListBox::SetDescription(std::string_view key, std::string_view text) {
    const int r = FindRow(key);
    if (r < 0) return;
    SetCell(r, LabelColumn, text);
}

void PropertyListBox::SetText(std::string_view key, std::string_view text) {
    const int r = FindRow(key);
    if (r < 0) return;
    SetCell(r, LabelColumn, text);
    RequestRepaint();
}

void PropertyListBox::SetHelp(std::string_view key, std::string_view text) {
    if (key.empty()) {
        defaultHelp = fw::String(text);
        return;
    }
    const int r = FindRow(key);
    if (!IsPropertyRow(r)) return;
    helps[static_cast<std::size_t>(r)] = fw::String(text);
}

bool PropertyListBox::GetState(std::string_view key) { return StateOf(FindRow(key)); }

// ---- Column layout ----------------------------------------------------------------------------

void PropertyListBox::Resize() {
    const std::int64_t width = Width();
    const std::int64_t usable = width - RightColumnsWidth();
    std::int64_t valw = 0;
    if (valColWidthIsPercent)
        valw = fw::ToInteger(static_cast<double>(usable * valColWidth) / 100.0);
    else
        valw = valColWidth;
    // The label column keeps at least 10 pixels.
    if (valw > usable - 10) valw = usable - 10;
    const std::int64_t labelWidth = usable - valw;
    valColLeft = ClampToInt(labelWidth);
    SetColumnWidths("0," + fw::Str(labelWidth) + "," + fw::Str(valw) + ",10,10");
}

void PropertyListBox::SetValueColumnWidth(int width, bool isPercent) {
    valColWidth = width;
    valColWidthIsPercent = isPercent;
    Resize();
}

}  // namespace quillark
