// Window: controls made from form data by kind.
#include "Window.h"

#include "BevelButton.h"
#include "Canvas.h"
#include "CheckBox.h"
#include "ContextualMenu.h"
#include "DisclosureTriangle.h"
#include "EditField.h"
#include "Listbox.h"
#include "PagePanel.h"
#include "PopupMenu.h"
#include "ProgressBar.h"
#include "ProgressWheel.h"
#include "PushButton.h"
#include "Separator.h"
#include "StaticText.h"

namespace fw {

namespace {
std::shared_ptr<Control> MakeControl(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return std::make_shared<PushButton>();
    case ControlKind::BevelButton: return std::make_shared<BevelButton>();
    case ControlKind::StaticText: return std::make_shared<StaticText>();
    case ControlKind::CheckBox: return std::make_shared<CheckBox>();
    case ControlKind::EditField: return std::make_shared<EditField>();
    case ControlKind::PopupMenu: return std::make_shared<PopupMenu>();
    case ControlKind::PagePanel: return std::make_shared<PagePanel>();
    case ControlKind::ProgressBar: return std::make_shared<ProgressBar>();
    case ControlKind::ProgressWheel: return std::make_shared<ProgressWheel>();
    case ControlKind::Separator: return std::make_shared<Separator>();
    case ControlKind::DisclosureTriangle: return std::make_shared<DisclosureTriangle>();
    case ControlKind::Canvas: return std::make_shared<Canvas>();
    case ControlKind::Listbox: return std::make_shared<Listbox>();
    case ControlKind::ContextualMenu: return std::make_shared<ContextualMenu>();
    }
    return nullptr;
}
}  // namespace

Ref<Control> Window::NewControl(ControlKind kind, std::string_view name,
                                std::initializer_list<FormAttribute> attributes) {
    auto control = MakeControl(kind);
    Adopt(control, name);
    ApplyControlAttributes(*control, attributes);
    return Ref<Control>(control);
}

}  // namespace fw
