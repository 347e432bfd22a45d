// Window: controls made from form data by kind.
#include "framework/ui/Window.h"

#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"

namespace fw {

namespace {
// Maps each ControlKind to a newly made control of the matching class, shared-owned so the window
// and the returned Ref can hold the same object.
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
    // Reached only for a kind value that none of the cases names, which gives no control.
    return nullptr;
}
}  // namespace

// Makes the control for `kind`, adopts it into this window under `name`, and then applies the
// form's attributes to it. The returned Ref shares ownership of the very object the window
// adopted.
Ref<Control> Window::NewControl(ControlKind kind, std::string_view name,
                                std::initializer_list<FormAttribute> attributes) {
    auto control = MakeControl(kind);
    Adopt(control, name);
    // Attributes are applied only after the control has been adopted under its name.
    ApplyControlAttributes(*control, attributes);
    return Ref<Control>(control);
}

}  // namespace fw
