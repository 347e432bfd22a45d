// A menu or a menu item: the menu bar's menus are items whose children are their entries. Every
// item has a name, by which menu handlers are bound and code finds it anywhere in the tree; the
// text "-" makes a separator line. KeyboardShortcut is a text such as "Cmd+N" or "Cmd+Shift+S"
// (Cmd is Ctrl, Option is Alt on this platform); CommandKey is one character pressed with Cmd.
//
// Before a menu shows and before a shortcut is dispatched, the application updates the menus:
// every entry whose AutoEnable is off is disabled, then the menu-enabling events enable what
// applies. A disabled entry is never dispatched.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/Event.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class MenuView;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    explicit MenuItem(std::string_view text = {});
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const String& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = String(name); }
    const String& Text() const { return text_; }
    void SetText(std::string_view text);
    bool IsSeparator() const { return text_ == "-"; }
    const String& KeyboardShortcut() const { return keyboardShortcut_; }
    void SetKeyboardShortcut(std::string_view shortcut);
    const String& CommandKey() const { return commandKey_; }
    void SetCommandKey(std::string_view key);
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    // Children.
    int Count() const { return static_cast<int>(children_.size()); }
    Ref<MenuItem> Item(int index) const;  // nil out of range
    // The direct child of that name, or nil.
    Ref<MenuItem> Child(std::string_view name) const;
    // The item of that name anywhere below this one, or nil.
    Ref<MenuItem> FindItem(std::string_view name) const;
    void Append(const Ref<MenuItem>& item);
    void Insert(int index, const Ref<MenuItem>& item);
    // Removes the item from its menu.
    void Close();
    Ref<MenuItem> Parent() const { return Ref<MenuItem>(parent_.lock()); }

    // The item's own handler of its Action; True means handled.
    Event<bool()> Action;

    // Framework side.
    bool RaiseAction() { return Event_Action(); }
    void RaiseEnableMenu() { Event_EnableMenu(); }
    // The menu bar's view, found from any item of the tree.
    void SetView(MenuView* view) { view_ = view; }
    MenuView* View() const;

protected:
    // A subclass answers its own choosing here; by default it goes to Action.
    virtual bool Event_Action() { return Action(); }
    // Raised at every menu update, after the application's and the front window's.
    virtual void Event_EnableMenu() {}

private:
    void ItemChanged();
    void TreeChanged();

    String name_;
    String text_;
    String keyboardShortcut_;
    String commandKey_;
    bool autoEnable_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::vector<std::shared_ptr<MenuItem>> children_;
    std::weak_ptr<MenuItem> parent_;
    MenuView* view_ = nullptr;
};

}  // namespace fw
