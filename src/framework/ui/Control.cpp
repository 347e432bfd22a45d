/*
 * Resolves a control's weak link to its window on demand, so each call sees whether the window
 * object still exists and whether it has closed.
 */
#include "framework/ui/Control.h"

#include "framework/ui/Window.h"

namespace fw {

Control::~Control() = default;

Ref<fw::Window> Control::Window() const { return Ref<fw::Window>(window_.lock()); }

// The raw pointer does not keep the window alive, because the lock is released on return.
fw::Window* Control::WindowPointer() const {
    auto window = window_.lock();
    return window.get();
}

bool Control::IsLive() const {
    auto window = window_.lock();
    return window && !window->IsClosed();
}

bool Control::ApplyAttribute(std::string_view name, const FormValue& value) {
    // Stored attributes that only the old toolkit's layout used.
    return Equals(name, "Index") || Equals(name, "Super") || Equals(name, "Scope");
}

void Control::RaiseOpen() {
    if (IsLive()) Event_Open();
}

void Control::WindowClosed() { view_ = nullptr; }

}  // namespace fw
