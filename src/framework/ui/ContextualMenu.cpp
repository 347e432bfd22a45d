#include "framework/ui/ContextualMenu.h"

#include "framework/ui/UiBackend.h"
#include "framework/ui/Window.h"

namespace fw {

void ContextualMenu::Open() { Open(-1, -1); }

void ContextualMenu::Open(int x, int y) {
    if (!IsLive() || items_.empty()) return;
    // The handler may change the items; keep what was shown.
    const std::vector<Item> shown = items_;
    const int chosen = UiBackend::Current().PopUpMenu(*this, WindowPointer(), x, y);
    if (chosen < 0 || chosen >= static_cast<int>(shown.size())) return;
    const Item& item = shown[static_cast<std::size_t>(chosen)];
    if (item.separator || !IsLive()) return;
    Event_Action(item.text);
}

bool ContextualMenu::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "UseMacCMM")) return true;  // the old toolkit's menu service; no meaning here
    return Control::ApplyAttribute(name, value);
}

}  // namespace fw
