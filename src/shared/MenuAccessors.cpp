/*
 * Each accessor looks its item up again in the current application's menu bar on every call;
 * nothing is cached, so an item added or replaced later is found. The Preferences and Apple About
 * items are cast from the found item to their own subclasses.
 */
#include "shared/MenuAccessors.h"

#include <string_view>

#include "framework/ui/Application.h"

namespace quillark {

namespace {
// Both checks come before FindItem, so an accessor called before the application or its menu bar
// exists gives nil instead of failing.
fw::Ref<fw::MenuItem> Named(std::string_view name) {
    fw::Application* app = fw::Application::Instance();
    if (!app || !app->MenuBar()) return nullptr;
    return app->MenuBar()->FindItem(name);
}
}  // namespace

// Each string must match the name the item has in the menu bar exactly, or the lookup will not
// find that item.
fw::Ref<fw::MenuItem> FileNewWorkflow() { return Named("FileNewWorkflow"); }
fw::Ref<fw::MenuItem> FileOpen() { return Named("FileOpen"); }
fw::Ref<fw::MenuItem> FileClose() { return Named("FileClose"); }
fw::Ref<fw::MenuItem> FileSave() { return Named("FileSave"); }
fw::Ref<fw::MenuItem> FileSaveAs() { return Named("FileSaveAs"); }
fw::Ref<fw::MenuItem> FileDivider1() { return Named("FileDivider1"); }
fw::Ref<fw::MenuItem> FileProcessFile() { return Named("FileProcessFile"); }
fw::Ref<fw::MenuItem> FileProcessFolder() { return Named("FileProcessFolder"); }
fw::Ref<fw::MenuItem> FileRunWorkflow() { return Named("FileRunWorkflow"); }
fw::Ref<fw::MenuItem> FileStopWorkflow() { return Named("FileStopWorkflow"); }
fw::Ref<fw::MenuItem> FileLogfile() { return Named("FileLogfile"); }
fw::Ref<fw::MenuItem> EditAdd() { return Named("EditAdd"); }
fw::Ref<fw::MenuItem> EditDelete() { return Named("EditDelete"); }
fw::Ref<fw::PrefsMenuItem> EditPreferences() { return fw::RefCast<fw::PrefsMenuItem>(Named("EditPreferences")); }
fw::Ref<fw::MenuItem> WindowMenu() { return Named("WindowMenu"); }
fw::Ref<fw::MenuItem> HelpAboutLumenFolio() { return Named("HelpAboutLumenFolio"); }
fw::Ref<fw::AppleMenuItem> AppleAboutLumenFolio() {
    return fw::RefCast<fw::AppleMenuItem>(Named("AppleAboutLumenFolio"));
}

}  // namespace quillark
