// The application object. Its events: Open first, then NewDocument when launched without
// documents or OpenDocument once for each document handed over; HandleAppleEvent (there are no
// Apple events on this platform: the handler exists and tests raise it); EnableMenuItems at every
// menu update; Close when the application quits.
//
// Menu commands: the item's own Action first, then the front window's handler for the item's
// name, then the application's; the quit item quits when nobody handled it. A disabled item is
// never dispatched. Quitting asks every window's CancelClose (one True cancels the quit, and
// then every window asked hears CloseCancelled), lets the cooperative threads finish, closes the
// windows and raises Close.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "framework/menus/MenuItem.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class FolderItem;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object, or nullptr before one exists.
    static Application* Instance();

    Ref<MenuItem> MenuBar() const { return menuBar_; }
    void SetMenuBar(const Ref<MenuItem>& menuBar);
    const String& LongVersion() const { return longVersion_; }
    void SetLongVersion(std::string_view text) { longVersion_ = String(text); }

    // Handlers of the application's commands, by menu-item name; True means handled.
    void AddMenuHandler(std::string_view itemName, std::function<bool()> handler);

    // Raises Open, then NewDocument or an OpenDocument for each document.
    void Start(const std::vector<Ref<FolderItem>>& documents);
    // Start, then the event loop until the application quits.
    void Run(const std::vector<Ref<FolderItem>>& documents);
    // True when the application quit; false when a window kept it open.
    bool Quit();
    bool IsQuitting() const { return quitting_; }

    // Menus.
    void UpdateMenus();
    // Updates the menus and dispatches the item; false when the item is missing, disabled or
    // hidden, or nobody handled it.
    bool ChooseMenuItem(std::string_view itemName);
    // The same for one item of the tree (Window-menu entries share names).
    bool ChooseMenuItem(const Ref<MenuItem>& item);
    // Updates the menus and dispatches the first enabled item with that shortcut (either a
    // KeyboardShortcut text or Cmd with a CommandKey); false when none takes it, and always while
    // a modal window or a file dialog is up: the windows behind it must not change under it.
    bool PressShortcut(std::string_view shortcut);
    // A modal window or a file dialog is up.
    static bool ModalShowing();
    // The show-preferences and other Apple events, raised by tests or by the platform glue.
    bool RaiseAppleEvent(std::string_view eventClass, std::string_view eventID);

protected:
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual void Event_NewDocument() {}
    virtual void Event_OpenDocument(const Ref<FolderItem>& item) {}
    virtual bool Event_HandleAppleEvent(const String& eventClass, const String& eventID) { return false; }
    virtual void Event_EnableMenuItems() {}

private:
    bool Dispatch(MenuItem& item);
    bool Dispatchable(const MenuItem& item) const;
    void WaitForThreads();

    Ref<MenuItem> menuBar_;
    String longVersion_;
    std::vector<std::pair<String, std::function<bool()>>> menuHandlers_;
    bool quitting_ = false;
};

}  // namespace fw
