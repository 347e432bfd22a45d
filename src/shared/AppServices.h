// The application object as the workflow windows and the jobs see it: the preferences store, the
// log, the version text, the run-button pictures and the Window-menu bookkeeping. The desktop
// application implements the window operations; lower layers reach it through App(), so they
// never include the application shell itself.
#pragma once

#include "framework/core/Ref.h"
#include "framework/files/FolderItem.h"
#include "framework/graphics/Picture.h"
#include "framework/text/Text.h"
#include "shared/PrefsManager.h"

namespace fw {
class Window;
}

namespace quillark {

class AppServices {
public:
    AppServices();
    virtual ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    fw::Ref<PrefsManager> prefs;
    fw::String namestring;
    fw::Ref<fw::FolderItem> logfile;

    // Appends "<short date> <short time>:<message>" to the log file, opening and closing it for
    // this one line, the message's control characters and invalid bytes shown as "�"; a log that
    // cannot be opened loses the line silently. Paths in messages are in the system's form.
    void WriteLog(const fw::String& message);

    // Opens a workflow file in a new window (the window's own Open command calls it).
    virtual void OpenWorkflow(const fw::Ref<fw::FolderItem>& file) = 0;
    // Drops the Window-menu entry of this window (by identity, not by title).
    virtual void CloseChildWindow(fw::Window* window) = 0;
    // Gives this window's Window-menu entry the new title (a save under another name).
    virtual void ChangeChildWindowName(fw::Window* window, const fw::String& newTitle) {}
    // The run and stop buttons' pictures: read once, then kept; nil when unreadable.
    virtual fw::Ref<fw::Picture> start() = 0;
    virtual fw::Ref<fw::Picture> stop() = 0;

    // The one application object, or nullptr; set by the object's constructor.
    static AppServices* Installed();

private:
    AppServices* previous_;
};

// The application object; access without one raises the nil-object exception.
AppServices& App();

}  // namespace quillark
