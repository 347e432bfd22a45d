// The preferences item; the toolkit may show it apart from its menu.
#pragma once

#include "MenuItem.h"

namespace fw {

class PrefsMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace fw
