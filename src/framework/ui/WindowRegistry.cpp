/*
 * Keeps the open windows in one function-local static vector of shared pointers, frontmost at
 * index 0. Each operation finds a window by raw pointer with a linear search, so Remove,
 * BringToFront and SendBehindVisible do nothing for a window not in the list.
 */
#include "framework/ui/WindowRegistry.h"

#include <algorithm>
#include <vector>

#include "framework/ui/Window.h"

namespace fw {

namespace {

std::vector<std::shared_ptr<Window>>& List() {
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}

std::vector<std::shared_ptr<Window>>::iterator Find(const Window* window) {
    auto& list = List();
    return std::find_if(list.begin(), list.end(), [window](const auto& w) { return w.get() == window; });
}

}  // namespace

void WindowRegistry::Add(const std::shared_ptr<Window>& window) {
    // Adding a window already listed changes nothing, so it keeps its place.
    if (Find(window.get()) == List().end()) List().push_back(window);
}

void WindowRegistry::Remove(const Window* window) {
    auto it = Find(window);
    if (it == List().end()) return;
    // Keep the window alive until its caller is done with it.
    std::shared_ptr<Window> keep = *it;
    List().erase(it);
}

void WindowRegistry::BringToFront(const Window* window) {
    auto it = Find(window);
    if (it == List().end()) return;
    // Moves the window to index 0 and shifts the ones before it back by one, in order: [A,B,C]
    // with C becomes [C,A,B].
    std::rotate(List().begin(), it, it + 1);
}

void WindowRegistry::SendBehindVisible(const Window* window) {
    auto it = Find(window);
    if (it == List().end()) return;
    std::shared_ptr<Window> moved = *it;
    List().erase(it);
    // The window lands before the first hidden one, or at the end when none is hidden.
    auto firstHidden = std::find_if(List().begin(), List().end(), [](const auto& w) { return !w->Visible(); });
    List().insert(firstHidden, moved);
}

int WindowRegistry::Count() { return static_cast<int>(List().size()); }

int WindowRegistry::VisibleCount() {
    return static_cast<int>(std::count_if(List().begin(), List().end(), [](const auto& w) { return w->Visible(); }));
}

Ref<Window> WindowRegistry::At(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return Ref<Window>(List()[static_cast<std::size_t>(index)]);
}

void WindowRegistry::CloseAll() {
    // Closing may open or close other windows; work on a copy and repeat until none is left.
    for (int rounds = 0; rounds < 16 && !List().empty(); ++rounds) {
        auto windows = List();
        for (auto& window : windows) window->CloseWithoutAsking();
    }
    List().clear();
}

}  // namespace fw
