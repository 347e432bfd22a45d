// An item the toolkit may show in an application menu; on this platform it stays in its menu.
#pragma once

#include "framework/menus/MenuItem.h"

namespace fw {

class AppleMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace fw
