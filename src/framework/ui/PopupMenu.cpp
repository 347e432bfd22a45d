/*
 * Keeps a popup menu's item texts and its chosen index in step. Every edit of the list shifts or
 * clears listIndex_ so that it still names the same item, or -1, and then notifies the Items
 * aspect. SetListIndex is the one path that changes the choice: it notifies Value and raises
 * Change only while the control is live. User input from UserChoose and the Up and Down keys must
 * pass AcceptsInput before it reaches SetListIndex, and the form attributes InitialValue and
 * ListIndex map onto the same setters.
 */
#include "framework/ui/PopupMenu.h"

#include "framework/ui/KeyCodes.h"

namespace fw {

String PopupMenu::List(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    return items_[static_cast<std::size_t>(index)];
}

void PopupMenu::AddRow(std::string_view text) {
    items_.emplace_back(text);
    Notify(ControlAspect::Items);
}

void PopupMenu::InsertRow(int index, std::string_view text) {
    // An index past either end is clamped, so -5 inserts at the front and a very large index
    // appends.
    index = std::clamp(index, 0, ListCount());
    items_.insert(items_.begin() + index, String(text));
    // The chosen row moved down by one. Example: with row 2 chosen, inserting at 2 makes the
    // choice 3, which is still the same text.
    if (listIndex_ >= index) ++listIndex_;
    Notify(ControlAspect::Items);
}

void PopupMenu::RemoveRow(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    // Removing the chosen row clears the choice with no Value notification or Change event.
    // Removing a row above it shifts the choice up by one.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    Notify(ControlAspect::Items);
}

void PopupMenu::DeleteAllRows() {
    items_.clear();
    listIndex_ = -1;
    Notify(ControlAspect::Items);
}

void PopupMenu::SetInitialValue(std::string_view text) {
    items_.clear();
    std::size_t start = 0;
    // Example: "a\rb\r" gives "a" and "b", because start reaches the size after b. "a\r\rb" gives
    // "a", "" and "b". Empty text gives no items.
    while (start < text.size()) {
        const std::size_t end = text.find('\r', start);
        if (end == std::string_view::npos) {
            items_.emplace_back(text.substr(start));
            break;
        }
        items_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // An old index that still fits the new list is kept, even though it may now name a different
    // text.
    if (listIndex_ >= ListCount()) listIndex_ = -1;
    Notify(ControlAspect::Items);
}

void PopupMenu::SetListIndex(int index) {
    // -1 is allowed and clears the choice. Any other out-of-range index is ignored without notice.
    if (index < -1 || index >= ListCount()) return;
    // An unchanged index returns early, so choosing the same row twice raises Change once.
    if (index == listIndex_) return;
    listIndex_ = index;
    Notify(ControlAspect::Value);
    if (IsLive()) Event_Change();
}

void PopupMenu::UserChoose(int index) {
    if (!AcceptsInput()) return;
    SetListIndex(index);
}

bool PopupMenu::UserKey(std::string_view key) {
    if (!AcceptsInput() || key.size() != 1) return false;
    const int code = Asc(key);
    if (code != keys::kUp && code != keys::kDown) return false;
    // Down steps to the next row and Up to the previous one. With no choice (-1), Down picks row 0
    // and Up gives -2, which the range check drops.
    const int index = listIndex_ + (code == keys::kDown ? 1 : -1);
    if (index >= 0 && index < static_cast<int>(items_.size())) UserChoose(index);
    // Up and Down count as taken even at the ends of the list, so Window::UserKey does not pass
    // them on.
    return true;
}

bool PopupMenu::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "InitialValue")) SetInitialValue(value.AsText());
    else if (Equals(name, "ListIndex")) SetListIndex(value.AsInteger());
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
