// The user-interface backend behind the model objects: it shows windows, runs nested loops for
// modal windows on the event thread, pops up menus, runs the file dialogs, sounds the beep and
// measures text. The headless backend (tests, and no display) is installed unless another is; the
// Qt backend installs itself when the application starts its Qt loop.
#pragma once

#include <functional>
#include <string_view>

#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class Control;
class ContextualMenu;
class FolderItem;
class FolderItemDialog;
class Window;

struct FontSpec {
    String font = "System";
    int size = 12;      // points; never 0 here
    bool bold = false;
    bool italic = false;
};

class UiBackend {
public:
    static UiBackend& Current();
    // Makes `backend` current; nullptr restores the headless backend.
    static void Install(UiBackend* backend);

    virtual ~UiBackend() = default;

    // A window is about to become visible or come to the front: the backend gives it a view.
    virtual void WindowShowing(Window& window) = 0;
    // A modal showing of a visible window begins; the window then waits (a nested event loop on
    // the event thread, a blocked fiber elsewhere) until it is hidden or closed.
    virtual void ModalStarted(Window& window) = 0;
    // Something a nested loop waits for may have changed (a window was hidden or closed).
    virtual void WakeNestedLoops() = 0;

    // Pops the menu up at x, y in the coordinates of `window`'s content and returns the index of
    // the chosen item, or -1 when the menu is dismissed. Synchronous for the caller.
    virtual int PopUpMenu(ContextualMenu& menu, Window* window, int x, int y) = 0;
    // Runs an open, save or select-folder dialog; nil when cancelled.
    virtual Ref<FolderItem> RunFileDialog(FolderItemDialog& dialog, Window* parent) = 0;
    virtual void Beep() = 0;
    // Code asked for a redraw at once (RefreshRect or Refresh) of a rectangle of an open window's
    // content, for `control` or (nullptr) for the window itself. Backends that keep views repaint
    // through them; the headless backend records the request, so tests can see that a change
    // was shown while a job ran.
    virtual void RefreshRequested(Window& window, const Control* control, int left, int top, int width,
                                  int height) {}

    // Text measures in pixels.
    virtual int TextWidth(const FontSpec& font, std::string_view text) = 0;
    virtual int TextAscent(const FontSpec& font) = 0;
    virtual int TextLineHeight(const FontSpec& font) = 0;
};

}  // namespace fw
