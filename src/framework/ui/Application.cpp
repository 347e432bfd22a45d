/*
 * Keeps one current Application reachable through Instance, starts it with its documents, closes
 * it down on Quit and sends menu commands to the first place that takes them. Run calls Start,
 * which raises Open and then either NewDocument or one OpenDocument per document, and enters the
 * event loop only if nothing quit meanwhile. Choosing an item or pressing a shortcut first calls
 * UpdateMenus, then checks Dispatchable, then calls Dispatch, which tries the item's action, the
 * front window, the registered handlers and finally Quit.
 */
#include "framework/ui/Application.h"

#include "framework/runtime/EventLoop.h"
#include "framework/ui/FolderItemDialog.h"
#include "framework/menus/QuitMenuItem.h"
#include "framework/runtime/Scheduler.h"
#include "framework/menus/ShortcutKey.h"
#include "framework/ui/Window.h"

namespace fw {

namespace {
// A function-local static, so the pointer exists before any Application does; each constructor
// makes itself current, so the newest instance wins.
Application*& Current() {
    static Application* application = nullptr;
    return application;
}

// Walks descendants depth-first in pre-order; the item passed in is not handed to f.
template <class F>
void ForEachItem(MenuItem& item, F&& f) {
    for (int i = 0; i < item.Count(); ++i) {
        auto child = item.Item(i);
        f(*child);
        ForEachItem(*child, f);
    }
}
}  // namespace

Application::Application() { Current() = this; }

Application::~Application() {
    // Clears the pointer only when this is still current, so destroying an older instance leaves a
    // newer one in place.
    if (Current() == this) Current() = nullptr;
}

Application* Application::Instance() { return Current(); }

void Application::SetMenuBar(const Ref<MenuItem>& menuBar) { menuBar_ = menuBar; }

// A second registration under an equal name replaces the handler and keeps its position in the
// list.
void Application::AddMenuHandler(std::string_view itemName, std::function<bool()> handler) {
    for (auto& entry : menuHandlers_) {
        if (Equals(entry.first, itemName)) {
            entry.second = std::move(handler);
            return;
        }
    }
    menuHandlers_.emplace_back(String(itemName), std::move(handler));
}

void Application::Start(const std::vector<Ref<FolderItem>>& documents) {
    Event_Open();
    if (documents.empty()) {
        Event_NewDocument();
        return;
    }
    for (const auto& document : documents) Event_OpenDocument(document);
}

void Application::Run(const std::vector<Ref<FolderItem>>& documents) {
    quitting_ = false;
    Start(documents);
    // Quit can run during Start, for instance from an Open handler; the loop is then never
    // entered.
    if (!quitting_) EventLoop::Instance().Run();
}

bool Application::Quit() {
    // A repeated Quit during shutdown succeeds at once without asking the windows again.
    if (quitting_) return true;
    // Every window may keep the application open; snapshot, since answering may close some.
    std::vector<Ref<Window>> windows;
    for (int i = 0, n = WindowCount(); i < n; ++i) windows.push_back(WindowAt(i));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->IsClosed() || !windows[i]->AskCancelClose(Window::CloseReason::QuitApplication)) continue;
        // The quit is off: every window asked so far stays open, those that agreed to close too.
        for (std::size_t asked = 0; asked <= i; ++asked) windows[asked]->CloseCancelled();
        return false;
    }
    quitting_ = true;
    WaitForThreads();
    // Closing may leave windows open or open new ones, so it repeats; the 16-round cap makes sure
    // shutdown still ends.
    for (int rounds = 0; rounds < 16 && WindowCount() > 0; ++rounds) {
        std::vector<Ref<Window>> open;
        for (int i = 0, n = WindowCount(); i < n; ++i) open.push_back(WindowAt(i));
        for (auto& window : open) window->CloseWithoutAsking();
    }
    Event_Close();
    EventLoop::Instance().Quit();
    return true;
}

void Application::WaitForThreads() {
    // A job stopped by the windows' CancelClose ends at its next yield; it must not be cut off
    // in the middle of writing a file.
    Scheduler& scheduler = Scheduler::Instance();
    // Returns without waiting when called from inside a fiber or when no job is live.
    if (scheduler.InFiber() || scheduler.LiveCount() == 0) return;
    EventLoop& loop = EventLoop::Instance();
    // With a running event loop, events keep being pumped while jobs finish; otherwise the
    // scheduler drains its jobs directly.
    if (loop.Backend() && loop.DispatchDepth() >= 0) {
        loop.RunUntil([&scheduler] { return scheduler.LiveCount() == 0; });
    } else {
        scheduler.RunUntilIdle();
    }
}

bool Application::ModalShowing() {
    if (FolderItemDialog::AnyShowing()) return true;
    for (int i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->IsModal()) return true;
    return false;
}

void Application::UpdateMenus() {
    if (!menuBar_) return;
    // The menus themselves (the bar's children) stay as they are; their entries start disabled
    // unless they enable themselves.
    for (int i = 0; i < menuBar_->Count(); ++i) {
        ForEachItem(*menuBar_->Item(i), [](MenuItem& item) {
            if (!item.AutoEnable()) item.SetEnabled(false);
            else item.SetEnabled(true);
        });
    }
    // Order matters: reset, then the front window, the application and each item's own handler, so
    // each later step can override an earlier one.
    if (auto front = FrontWindow()) front->RaiseEnableMenuItems();
    Event_EnableMenuItems();
    ForEachItem(*menuBar_, [](MenuItem& item) { item.RaiseEnableMenu(); });
}

bool Application::Dispatchable(const MenuItem& item) const {
    if (item.IsSeparator() || !item.Enabled() || !item.Visible()) return false;
    // Walks ancestors up to the bar, which itself is not checked; any hidden menu hides its
    // entries.
    for (auto parent = item.Parent(); parent && parent != menuBar_; parent = parent->Parent())
        if (!parent->Visible()) return false;
    return true;
}

bool Application::Dispatch(MenuItem& item) {
    // The shared reference keeps the item alive if a handler removes it from the menu.
    auto keep = item.shared_from_this();
    if (item.RaiseAction()) return true;
    if (auto front = FrontWindow(); front && front->HandleMenuCommand(item.Name())) return true;
    for (const auto& entry : menuHandlers_) {
        if (!Equals(entry.first, item.Name())) continue;
        if (entry.second) {
            // Only the first handler with a matching name is tried; it is copied so that
            // re-registering during the call cannot destroy it.
            auto handler = entry.second;
            if (handler()) return true;
        }
        break;
    }
    if (dynamic_cast<QuitMenuItem*>(&item)) return Quit();
    return false;
}

bool Application::ChooseMenuItem(std::string_view itemName) {
    if (!menuBar_) return false;
    UpdateMenus();
    auto item = menuBar_->FindItem(itemName);
    if (!item || !Dispatchable(*item)) return false;
    return Dispatch(*item);
}

bool Application::ChooseMenuItem(const Ref<MenuItem>& item) {
    if (!menuBar_ || !item) return false;
    UpdateMenus();
    if (!Dispatchable(*item)) return false;
    return Dispatch(*item);
}

bool Application::PressShortcut(std::string_view shortcut) {
    // Shortcuts do nothing while a file dialog or modal window is showing.
    if (!menuBar_ || ModalShowing()) return false;
    const String wanted = ShortcutKey::Normalize(shortcut);
    if (wanted.empty()) return false;
    UpdateMenus();
    Ref<MenuItem> found;
    // The first dispatchable item in pre-order whose shortcut or command key matches wins.
    ForEachItem(*menuBar_, [&](MenuItem& item) {
        if (found || !Dispatchable(item)) return;
        if (ShortcutKey::Normalize(item.KeyboardShortcut()) == wanted ||
            ShortcutKey::FromCommandKey(item.CommandKey()) == wanted)
            found = Ref<MenuItem>(item.shared_from_this());
    });
    return found && Dispatch(*found);
}

bool Application::RaiseAppleEvent(std::string_view eventClass, std::string_view eventID) {
    return Event_HandleAppleEvent(String(eventClass), String(eventID));
}

}  // namespace fw
