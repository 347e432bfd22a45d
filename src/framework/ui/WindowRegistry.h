// The framework's list of open windows, front to back: visible windows in stacking order, then
// the hidden ones. It holds each open window, so an open window lives on whether or not code
// refers to it; a window leaves the list when it closes.
#pragma once

#include <memory>

#include "framework/core/Ref.h"

namespace fw {

class Window;

class WindowRegistry {
public:
    static void Add(const std::shared_ptr<Window>& window);  // behind all others
    static void Remove(const Window* window);
    static void BringToFront(const Window* window);
    static void SendBehindVisible(const Window* window);
    static int Count();
    static int VisibleCount();
    static Ref<Window> At(int index);  // nil out of range
    // Closes every window without asking (test teardown).
    static void CloseAll();
};

}  // namespace fw
