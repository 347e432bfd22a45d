// PropertyListBox: values by key. The getters also run on a job's cooperative thread: each reads
// its row's value right after the key matched, with no yield in between, so what it returns is
// always a whole value that the row held at that moment.
#include "propertylist/PropertyListBox.h"

namespace quillark {

fw::String PropertyListBox::GetProperty(std::string_view key) { return PropertyText(key); }

void PropertyListBox::SetProperty(std::string_view key, std::string_view value) {
    const fw::String text(value);  // the caller's text may live in a cell that changes meanwhile
    const int r = FindRow(key);
    if (r < 0) return;
    SetCell(r, ValueColumn, text);
    RaisePropertyChanged(r, text);
}

bool PropertyListBox::GetBooleanProperty(std::string_view key) {
    const int r = FindRow(key);
    if (r < 0) return false;
    return IsTrueWord(CellText(r, ValueColumn));
}

void PropertyListBox::SetBooleanProperty(std::string_view key, bool value) {
    const int r = FindRow(key);
    if (r < 0) return;
    const fw::String text = value ? "1" : "0";
    SetCell(r, ValueColumn, text);
    SetCellCheck(r, ValueColumn, value);
    RaisePropertyChanged(r, text);
}

std::int32_t PropertyListBox::GetIntegerProperty(std::string_view key) {
    const int r = FindRow(key);
    if (r < 0) return 0;
    return fw::ToInteger(fw::Val(CellText(r, ValueColumn)));
}

void PropertyListBox::SetIntegerProperty(std::string_view key, std::int32_t value) {
    const int r = FindRow(key);
    if (r < 0) return;
    const fw::String text = fw::Str(static_cast<std::int64_t>(value));
    SetCell(r, ValueColumn, text);
    RaisePropertyChanged(r, text);
}

}  // namespace quillark
