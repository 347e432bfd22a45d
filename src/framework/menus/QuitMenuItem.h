// The quit item: with no handler of the program, choosing it quits the application.
#pragma once

#include "framework/menus/MenuItem.h"

namespace fw {

class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace fw
