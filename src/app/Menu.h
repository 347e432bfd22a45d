// The application's one menu bar: File, Edit, Window and Help. Handlers and code find the items
// by name; the Window menu is built empty and the application keeps its entries.
#pragma once

#include "framework/core/Ref.h"
#include "framework/menus/MenuBar.h"

namespace quillark {

class Menu : public fw::MenuBar {
public:
    // The one menu bar, built on first use; later calls build nothing.
    static fw::Ref<Menu> Instance();

    // Builds the four menus, in order.
    Menu();

    void Untitled1();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Window
    void Untitled4();  // Help
};

}  // namespace quillark
