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

    // Builds the four menus, in order. Only a bar already held by a shared pointer can be each
    // menu's parent, so that changes inside a menu (the Window menu's entries) reach the bar's
    // views: Instance builds the bar it made.
    void Build();

    void Untitled1();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Window
    void Untitled4();  // Help
};

}  // namespace quillark
