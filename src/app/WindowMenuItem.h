// One entry of the Window menu: it stands for one workflow window, held by identity (two windows
// may share a title), and brings that window to the front when chosen.
#pragma once

#include <memory>

#include "framework/core/Ref.h"
#include "framework/menus/MenuItem.h"
#include "framework/ui/Window.h"

namespace quillark {

class WindowMenuItem : public fw::MenuItem {
public:
    explicit WindowMenuItem(const fw::Ref<fw::Window>& window);

    // The window this entry stands for; nil once it is gone.
    fw::Ref<fw::Window> TargetWindow() const { return fw::Ref<fw::Window>(window_.lock()); }
    bool StandsFor(const fw::Window* window) const { return window_.lock().get() == window; }

protected:
    void Event_EnableMenu() override;
    bool Event_Action() override;

private:
    std::weak_ptr<fw::Window> window_;
};

}  // namespace quillark
