// The preferences item; the toolkit may show it apart from its menu.
#pragma once

#include "framework/menus/MenuItem.h"

namespace fw {

class PrefsMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace fw
