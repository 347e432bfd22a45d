// The menu items that code changes, each found by its name in the application's menu bar. Nil
// when there is no application or menu bar yet; member access through nil raises the framework's
// nil-object exception.
#pragma once

#include "framework/core/Ref.h"
#include "framework/menus/AppleMenuItem.h"
#include "framework/menus/MenuItem.h"
#include "framework/menus/PrefsMenuItem.h"

namespace quillark {

fw::Ref<fw::MenuItem> FileNewWorkflow();
fw::Ref<fw::MenuItem> FileOpen();
fw::Ref<fw::MenuItem> FileClose();
fw::Ref<fw::MenuItem> FileSave();
fw::Ref<fw::MenuItem> FileSaveAs();
fw::Ref<fw::MenuItem> FileDivider1();
fw::Ref<fw::MenuItem> FileProcessFile();
fw::Ref<fw::MenuItem> FileProcessFolder();
fw::Ref<fw::MenuItem> FileRunWorkflow();
fw::Ref<fw::MenuItem> FileStopWorkflow();
fw::Ref<fw::MenuItem> FileLogfile();
fw::Ref<fw::MenuItem> EditAdd();
fw::Ref<fw::MenuItem> EditDelete();
fw::Ref<fw::PrefsMenuItem> EditPreferences();
fw::Ref<fw::MenuItem> WindowMenu();
fw::Ref<fw::MenuItem> HelpAboutLumenFolio();
fw::Ref<fw::AppleMenuItem> AppleAboutLumenFolio();

}  // namespace quillark
