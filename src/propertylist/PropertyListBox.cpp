// PropertyListBox: the rows, their types and states, the key lookup and the column layout.
#include "propertylist/PropertyListBox.h"

#include <algorithm>
#include <limits>

#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

// Tests the top bit of every byte; the fast path in TextsMatch uses it to skip upper-casing texts
// that only ASCII bytes make up.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A hash of the text with bit 5 of every byte cleared, eight bytes at a time. Clearing it
// upper-cases ASCII letters (other bytes only collide more, which the key match sorts out).
// `ascii` tells whether every byte is below 0x80.
std::uint32_t CaseBlindHash(std::string_view text, bool& ascii) {
    // Each byte of this mask clears bit 5, which maps 'a'..'z' onto 'A'..'Z', so two ASCII keys
    // that differ only in letter case hash alike.
    constexpr std::uint64_t kFold = 0xDFDFDFDFDFDFDFDFull;
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // Seeding with the length keeps keys that fold to the same words but differ in length apart.
    std::uint64_t hash = text.size();
    // Every byte read is OR-ed into this, so a single test of the top bits afterwards tells
    // whether any byte was 0x80 or above.
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t word = fw::detail::WordAt(text.data() + i);
        seen |= word;
        hash = (hash ^ (word & kFold)) * kMultiplier;
    }
    // The bytes left over after the whole eight-byte words, fewer than eight, go in as one more
    // word.
    const std::uint64_t tail = fw::detail::WordAt(text.data() + i, text.size() - i);
    seen |= tail;
    hash = (hash ^ (tail & kFold)) * kMultiplier;
    ascii = (seen & 0x8080808080808080ull) == 0;
    // The upper half of the product is returned.
    return static_cast<std::uint32_t>(hash >> 32);
}

// Saturates rather than wraps: a value past the int range becomes INT_MIN or INT_MAX.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------------------

bool PropertyListBox::TextsMatch(std::string_view a, std::string_view b) {
    // Upper-casing keeps every text's length in bytes, so texts of two lengths never match.
    if (a.size() != b.size()) return false;
    // For texts that are all ASCII this comparison already decides, so a mismatch there is final
    // on the next line.
    if (fw::Equals(a, b)) return true;
    // Only letters beyond ASCII can still make them equal once upper-cased.
    if (IsAscii(a) && IsAscii(b)) return false;
    return fw::Uppercase(a) == fw::Uppercase(b);
}

bool PropertyListBox::IsTrueWord(std::string_view text) {
    // Only the single-character words are told apart here; longer texts must be YES or TRUE as
    // fw::Equals compares them.
    if (text.size() == 1) {  // most often a check box's "1" or "0"
        const char c = text[0];
        return c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    return fw::Equals(text, "YES") || fw::Equals(text, "TRUE");
}

std::uint32_t PropertyListBox::KeyHash(std::string_view key) {
    // Upper case is what TextsMatch compares by; an ASCII key needs no copy for it.
    bool ascii = true;
    const std::uint32_t hash = CaseBlindHash(key, ascii);
    // For an ASCII key, clearing bit 5 already gives what upper-casing would, so no upper-cased
    // copy is built.
    if (ascii) return hash;
    // A key with bytes beyond ASCII is upper-cased first, so it hashes like every key TextsMatch
    // calls equal to it.
    return CaseBlindHash(fw::Uppercase(key), ascii);
}

void PropertyListBox::IndexKeys() const {
    // No yield in here: the index describes the rows as they are when it is done.
    const int count = ListCount();
    // The table grows in powers of two to at least twice the row count. For 20 rows: 16, then 32,
    // then 64 slots, 20 of them used. That keeps at least half the slots empty, which ends every
    // probe.
    std::size_t slots = 16;
    while (slots < 2 * static_cast<std::size_t>(count)) slots *= 2;
    keySlots_.assign(slots, KeySlot{});
    const std::size_t mask = slots - 1;
    for (int r = 0; r < count; ++r) {
        const fw::String& key = CellText(r, KeyColumn);
        const std::uint32_t hash = KeyHash(key);
        // With duplicate keys only the first row enters the index, so a lookup always answers the
        // lowest-numbered row holding that key.
        if (IndexedRow(key, hash) >= 0) continue;  // an earlier row holds the key
        std::size_t i = hash & mask;
        while (keySlots_[i].row >= 0) i = (i + 1) & mask;
        keySlots_[i] = KeySlot{hash, r};
    }
    // The revision is stored only once every row is in, so FindRow sees a table that is either
    // complete or stale, never one still being filled.
    indexedRevision_ = TextRevision();
}

int PropertyListBox::IndexedRow(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = keySlots_.size() - 1;
    // Linear probing: the walk stops at the first empty slot, which the half-empty table
    // guarantees, and the cheap hash test comes before the text comparison.
    for (std::size_t i = hash & mask; keySlots_[i].row >= 0; i = (i + 1) & mask) {
        const KeySlot& slot = keySlots_[i];
        if (slot.hash == hash && TextsMatch(CellText(slot.row, KeyColumn), key)) return slot.row;
    }
    return -1;
}

// An unknown key returns -1, which every caller checks or passes to StateOf or CellText.
int PropertyListBox::FindRow(std::string_view key) const {
    // Any change to the rows' texts since the index was built (also while a job's lookup was
    // switched out) moves the revision: the index is built again.
    if (indexedRevision_ != TextRevision()) IndexKeys();
    return IndexedRow(key, KeyHash(key));
}

// Rows added straight through the base Listbox beyond the per-row arrays are not property rows,
// and TypeOf gives -1 for them.
bool PropertyListBox::IsPropertyRow(int row) const { return row >= 0 && row < static_cast<int>(types.size()); }

int PropertyListBox::TypeOf(int row) const { return IsPropertyRow(row) ? types[static_cast<std::size_t>(row)] : -1; }

bool PropertyListBox::StateOf(int row) const { return IsPropertyRow(row) && states[static_cast<std::size_t>(row)]; }

// The two 10-pixel columns set in Resize, plus the scroll bar's width when one shows.
int PropertyListBox::RightColumnsWidth() const { return 20 + (ScrollBarVertical() ? scrollbarwidth : 0); }

void PropertyListBox::RequestRepaint() { RefreshRect(Left(), Top(), Width(), Height(), true); }

void PropertyListBox::RaisePropertyChanged(int row, const fw::String& value) {
    // A closed window gets no more events.
    if (!IsLive()) return;
    PropertyChanged(Cell(row, KeyColumn), value);
}

// ---- Opening ----------------------------------------------------------------------------------

void PropertyListBox::Event_Open() {
    // Rows are five pixels taller than the text.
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
    // Defaults to a value column half of the usable width; Open may change this before the Resize
    // that follows it.
    valColWidthIsPercent = true;
    scrollbarwidth = 16;
    SetHasHeading(false);
    Open();  // the owner adds its rows here
    // Lays out the columns after the owner's set-up, so widths set in Open take effect.
    Resize();
}

bool PropertyListBox::ApplyAttribute(std::string_view name, const fw::FormValue& value) {
    if (fw::Equals(name, "valColWidthIsPercent")) valColWidthIsPercent = value.AsBoolean();
    else if (fw::Equals(name, "useFancyDisplay")) useFancyDisplay = value.AsBoolean();
    else if (fw::Equals(name, "fancyDisplayColor")) fancyDisplayColor = value.AsColor();
    else if (fw::Equals(name, "fancyBackColor")) fancyBackColor = value.AsColor();
    else return fw::Listbox::ApplyAttribute(name, value);
    // Only the four names above are handled here; any other goes to the base Listbox, whose answer
    // is returned.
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
    // Resizing to r+1 also fills the slots of rows added past this class with TypePlain and false,
    // so element i keeps matching row i.
    types.resize(count, TypePlain);
    states.resize(count, false);
    valLists.resize(count);
    helps.resize(count);
    types[count - 1] = type;
    states[count - 1] = state;
    valLists[count - 1].clear();
    // The row's menu list is now empty, so SettingsRevision must move even when no cell text
    // changes.
    ++menusRevision_;
    helps[count - 1].clear();

    switch (type) {
    case TypeGroup:
        SetCellBold(r, LabelColumn, true);
        SetCellBold(r, ValueColumn, true);
        SetCellType(r, ValueColumn, fw::Listbox::TypeNormal);
        SetCellAlignment(r, LabelColumn, AlignLeft);
        // In fancy display the header is shaded instead, so no rules are drawn.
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
        // A disabled editable or combo row is shown as plain text until SetState enables it.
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
    // Borders are set for every type, so a row that stops being a header also loses its rules.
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
    // Only editable and combo rows change cell type with their state; other types just store the
    // flag.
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
    // The walk stops at the next header (type 0) or at a row outside the per-row arrays (TypeOf
    // gives -1). Each member row is found again through SetState by its key.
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

// An unknown key gives -1, which StateOf reports as false.
bool PropertyListBox::GetState(std::string_view key) { return StateOf(FindRow(key)); }

// ---- Column layout ----------------------------------------------------------------------------

void PropertyListBox::Resize() {
    const std::int64_t width = Width();
    const std::int64_t usable = width - RightColumnsWidth();
    std::int64_t valw = 0;
    // Worked example: width 300 with no scroll bar leaves 280 usable. At 50 percent the value
    // column is 140 and the label column 140.
    if (valColWidthIsPercent)
        valw = fw::ToInteger(static_cast<double>(usable * valColWidth) / 100.0);
    else
        valw = valColWidth;
    // The label column keeps at least 10 pixels.
    if (valw > usable - 10) valw = usable - 10;
    const std::int64_t labelWidth = usable - valw;
    valColLeft = ClampToInt(labelWidth);
    // Widths in column order: the key column is hidden at 0, then label, value, and the arrow and
    // ellipsis columns at 10 each, which RightColumnsWidth counts as 20.
    SetColumnWidths("0," + fw::Str(labelWidth) + "," + fw::Str(valw) + ",10,10");
}

void PropertyListBox::SetValueColumnWidth(int width, bool isPercent) {
    valColWidth = width;
    valColWidthIsPercent = isPercent;
    // Lays out the columns at once with the list's current width.
    Resize();
}

}  // namespace quillark
