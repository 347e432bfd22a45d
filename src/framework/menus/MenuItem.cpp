/*
 * Menu items form a tree through shared children and a weak parent link, so a parent owns its
 * items and an item never keeps its parent alive. Each change reports to the nearest MenuView
 * found by walking up the tree: a change to one item goes to MenuItemChanged, while adding or
 * removing items goes to MenuTreeChanged on the parent's view. With no view attached anywhere
 * above, changes are only stored.
 */
#include "framework/menus/MenuItem.h"

#include <algorithm>

#include "framework/menus/MenuView.h"

namespace fw {

MenuItem::MenuItem(std::string_view text) : text_(text) {}

MenuItem::~MenuItem() = default;

// Most setters return early on an unchanged value, so the view is not told about changes that are
// not there.
void MenuItem::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = String(text);
    ItemChanged();
}

void MenuItem::SetKeyboardShortcut(std::string_view shortcut) {
    keyboardShortcut_ = String(shortcut);
    ItemChanged();
}

void MenuItem::SetCommandKey(std::string_view key) {
    if (key == commandKey_) return;
    commandKey_ = String(key);
    ItemChanged();
}

void MenuItem::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ItemChanged();
}

void MenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    ItemChanged();
}

void MenuItem::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    ItemChanged();
}

Ref<MenuItem> MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Ref<MenuItem>(children_[static_cast<std::size_t>(index)]);
}

Ref<MenuItem> MenuItem::Child(std::string_view name) const {
    for (const auto& child : children_)
        if (Equals(child->Name(), name)) return Ref<MenuItem>(child);
    return nullptr;
}

// Depth first: each child is compared before its own subtree is searched, and the first child's
// whole subtree is searched before the next sibling.
Ref<MenuItem> MenuItem::FindItem(std::string_view name) const {
    for (const auto& child : children_) {
        if (Equals(child->Name(), name)) return Ref<MenuItem>(child);
        if (auto found = child->FindItem(name)) return found;
    }
    return nullptr;
}

void MenuItem::Append(const Ref<MenuItem>& item) { Insert(Count(), item); }

void MenuItem::Insert(int index, const Ref<MenuItem>& item) {
    // A nil item, or an attempt to insert an item into itself, is ignored.
    if (!item || item.Get() == this) return;
    // Detaching first matters when the item is moved within this same menu: Count drops by one
    // before the index is clamped.
    item->Close();  // an item lives in one menu at a time
    // Out-of-range indexes are clamped, so -1 inserts at the front and any index past the end
    // appends.
    index = std::clamp(index, 0, Count());
    children_.insert(children_.begin() + index, item.Shared());
    item->parent_ = weak_from_this();
    TreeChanged();
}

// Requires the item to be owned by a shared_ptr, since shared_from_this is used; an item with no
// parent is left as it is.
void MenuItem::Close() {
    auto parent = parent_.lock();
    if (!parent) return;
    // This local owner keeps the item alive while it is erased from its parent's vector, which may
    // hold the only other reference to it.
    auto self = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
    parent->TreeChanged();
}

// The nearest view_ set on this item or on an ancestor; nullptr when none is attached up to the
// root.
MenuView* MenuItem::View() const {
    if (view_) return view_;
    auto parent = parent_.lock();
    return parent ? parent->View() : nullptr;
}

void MenuItem::ItemChanged() {
    if (MenuView* view = View()) view->MenuItemChanged(*this);
}

void MenuItem::TreeChanged() {
    if (MenuView* view = View()) view->MenuTreeChanged();
}

}  // namespace fw
