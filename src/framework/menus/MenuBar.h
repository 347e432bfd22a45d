// The application's menu bar: its children are the menus, left to right.
#pragma once

#include "framework/menus/MenuItem.h"

namespace fw {

class MenuBar : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace fw
