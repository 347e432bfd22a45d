/*
 * Holds its window weakly and takes the window's title as its text at creation. When chosen, it
 * asks the installed MainApp to show that window.
 */
#include "app/WindowMenuItem.h"

#include "app/MainApp.h"

namespace quillark {

WindowMenuItem::WindowMenuItem(const fw::Ref<fw::Window>& window) : window_(window.Shared()) {
    if (window) SetText(window->Title());
}

void WindowMenuItem::Event_EnableMenu() {
    const bool separatorText = Text() == "-";
    SetEnabled(!separatorText);
    SetVisible(!separatorText);
}

bool WindowMenuItem::Event_Action() {
    if (MainApp* app = MainApp::Installed()) app->GotoWindow(TargetWindow());
    return false;
}

}  // namespace quillark
