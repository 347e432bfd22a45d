/*
 * Builds the menu bar from static tables. Each UntitledN method passes one table of name, class,
 * caption and shortcut rows to BuildMenu. BuildMenu appends a named top-level menu to the bar,
 * then adds one item per row, reaching that menu again by name under the bar. Instance makes the
 * bar once, in a function-local static, and hands out references to that same shared object.
 */
#include "app/Menu.h"

#include <memory>
#include <span>

#include "framework/menus/AppleMenuItem.h"
#include "framework/menus/PrefsMenuItem.h"
#include "framework/menus/QuitMenuItem.h"

namespace quillark {

namespace {

// This chooses which framework item class a table row becomes.
enum class ItemClass { Plain, Quit, Prefs, Apple };

struct Entry {
    const char* name;
    ItemClass itemClass;
    const char* caption;
    const char* shortcut;
};

fw::Ref<fw::MenuItem> MakeItem(ItemClass itemClass) {
    switch (itemClass) {
    case ItemClass::Quit: return fw::MakeRef<fw::QuitMenuItem>();
    case ItemClass::Prefs: return fw::MakeRef<fw::PrefsMenuItem>();
    case ItemClass::Apple: return fw::MakeRef<fw::AppleMenuItem>();
    case ItemClass::Plain: break;
    }
    // Plain, and any value the switch does not return for, yields an ordinary MenuItem.
    return fw::MakeRef<fw::MenuItem>();
}

void BuildMenu(fw::MenuItem& bar, const char* name, const char* caption, std::span<const Entry> entries) {
    auto menu = fw::MakeRef<fw::MenuItem>();
    menu->SetName(name);
    menu->SetAutoEnable(false);
    menu->SetText(caption);
    // Top-level menus take no keyboard shortcut and do not enable themselves.
    menu->SetKeyboardShortcut("");
    bar.Append(menu);
    for (const Entry& entry : entries) {
        auto item = MakeItem(entry.itemClass);
        item->SetName(entry.name);
        // Only Quit enables itself; the menu-update handlers enable everything else.
        item->SetAutoEnable(entry.itemClass == ItemClass::Quit);
        item->SetText(entry.caption);
        if (!item->IsSeparator()) item->SetKeyboardShortcut(entry.shortcut);
        // The menu is reached through the bar by name rather than through the local reference, so
        // the item joins the menu as the bar holds it.
        bar.Child(name)->Append(item);
    }
}

}  // namespace

fw::Ref<Menu> Menu::Instance() {
    // The lambda runs once. Build is called only after make_shared, so the bar is already owned by
    // a shared pointer while its menus are added.
    static std::shared_ptr<Menu> bar = [] {
        auto made = std::make_shared<Menu>();
        made->Build();
        return made;
    }();
    // Every call wraps the same shared pointer, so all callers see one bar.
    return fw::Ref<Menu>(bar);
}

void Menu::Build() {
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void Menu::Untitled1() {
    // Row order is menu order. Names are what handlers look up; MainApp registers for "FileOpen",
    // "FileNewWorkflow" and "FileLogfile" from this table.
    static const Entry entries[] = {
        {"FileNewWorkflow", ItemClass::Plain, "New", "Cmd+N"},
        {"FileOpen", ItemClass::Plain, "Open...", "Cmd+O"},
        {"FileClose", ItemClass::Plain, "Close", "Cmd+W"},
        {"FileSave", ItemClass::Plain, "Save", "Cmd+S"},
        {"FileSaveAs", ItemClass::Plain, "Save As...", "Cmd+Shift+S"},
        {"FileDivider1", ItemClass::Plain, "-", ""},
        {"FileProcessFile", ItemClass::Plain, "Process File...", "Cmd+Shift+O"},
        {"FileProcessFolder", ItemClass::Plain, "Process Folder...", "Cmd+option-O"},
        {"UntitledMenu5", ItemClass::Plain, "-", ""},
        {"FileRunWorkflow", ItemClass::Plain, "Run", "Cmd+R"},
        {"FileStopWorkflow", ItemClass::Plain, "Stop", ""},
        {"UntitledMenu4", ItemClass::Plain, "-", ""},
        {"FileLogfile", ItemClass::Plain, "Choose Logfile...", "Cmd+L"},
        {"UntitledMenu3", ItemClass::Plain, "-", ""},
        {"FileQuit", ItemClass::Quit, "Quit", "Cmd+Q"},
    };
    BuildMenu(*this, "FileMenu", "File", entries);
}

void Menu::Untitled2() {
    static const Entry entries[] = {
        {"EditUndo", ItemClass::Plain, "Undo", "Cmd+Z"},
        {"UntitledMenu2", ItemClass::Plain, "-", ""},
        {"EditCut", ItemClass::Plain, "Cut", "Cmd+X"},
        {"EditCopy", ItemClass::Plain, "Copy", "Cmd+C"},
        {"EditPaste", ItemClass::Plain, "Paste", "Cmd+V"},
        {"EditClear", ItemClass::Plain, "Clear", ""},
        {"UntitledMenu1", ItemClass::Plain, "-", ""},
        {"EditAdd", ItemClass::Plain, "Add...", ""},
        {"EditDelete", ItemClass::Plain, "Delete", ""},
        {"UntitledMenu0", ItemClass::Plain, "-", ""},
        {"EditPreferences", ItemClass::Prefs, "Preferences...", ""},
    };
    BuildMenu(*this, "EditMenu", "Edit", entries);
}

void Menu::Untitled3() {
    // The empty table makes only the top-level Window menu; MainApp::AddChildWindow appends its
    // entries later.
    BuildMenu(*this, "WindowMenu", "Window", {});
}

void Menu::Untitled4() {
    // Both rows share a caption; MainApp hides the plain one and enables the Apple-class one.
    static const Entry entries[] = {
        {"HelpAboutLumenFolio", ItemClass::Plain, "About Quillark...", ""},
        {"AppleAboutLumenFolio", ItemClass::Apple, "About Quillark...", ""},
    };
    BuildMenu(*this, "HelpMenu", "Help", entries);
}

}  // namespace quillark
