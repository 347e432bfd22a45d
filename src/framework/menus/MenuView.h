// What a backend attaches to the menu bar it shows: the bar tells it when an item changed or the
// tree changed shape. The items' state is the truth.
#pragma once

namespace fw {

class MenuItem;

class MenuView {
public:
    virtual ~MenuView() = default;
    // Text, shortcut, enabled or visible state of one item.
    virtual void MenuItemChanged(MenuItem& item) = 0;
    // Items were added or removed somewhere in the tree.
    virtual void MenuTreeChanged() = 0;
};

}  // namespace fw
