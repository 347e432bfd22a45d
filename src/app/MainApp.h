// The application object: the preferences, the log file and the workflow windows with their
// Window-menu entries. It answers the application's own menu commands (New, Open, Choose Logfile,
// About, Preferences), reads the preferences at start-up and writes them only when quitting.
#pragma once

#include <vector>

#include "app/WindowMenuItem.h"
#include "framework/core/Ref.h"
#include "framework/files/FolderItem.h"
#include "framework/ui/Application.h"
#include "framework/ui/Window.h"
#include "shared/AppServices.h"

namespace quillark {

class MainApp : public fw::Application, public AppServices {
public:
    // What happens once no workflow window is left open: the desktop program quits (nothing else
    // would let the user reach a menu); tests keep the application running.
    enum class WhenLastWindowCloses { KeepRunning, Quit };

    // Installs the menu bar and the application's six menu handlers.
    explicit MainApp(WhenLastWindowCloses policy = WhenLastWindowCloses::KeepRunning);
    ~MainApp() override;

    // The application object, or nullptr.
    static MainApp* Installed();

    // Every window NewWorkflow made or OpenWorkflow loaded, in order; element 0 stays empty and
    // closed windows stay listed.
    std::vector<fw::Ref<fw::Window>> wfs{nullptr};
    // How many windows NewWorkflow made since start-up: numbers the untitled windows.
    int wfWinCount = 0;
    // The Window menu's entries in menu order; element 0 stays empty.
    std::vector<fw::Ref<WindowMenuItem>> openwindows{nullptr};
    // How many entries the Window menu has.
    int wfwsOpen = 0;

    void NewWorkflow();
    void OpenWorkflow(const fw::Ref<fw::FolderItem>& file) override;

    // The documents handed over (OpenDocument) that opened no window, each as "<path>: <why>",
    // in order; each is also written to standard error as it happens.
    std::vector<fw::String> documentsNotOpened;
    // Documents were handed over and not one of them opened a window.
    bool OpenedNoneOfItsDocuments() const { return documentsHandedOver_ > 0 && documentsOpened_ == 0; }

    // The Window menu.
    void AddChildWindow(const fw::Ref<fw::Window>& window);
    void CloseChildWindow(fw::Window* window) override;
    void ChangeChildWindowName(fw::Window* window, const fw::String& newTitle) override;
    void GotoWindow(const fw::Ref<fw::Window>& window);

    fw::Ref<fw::Picture> start() override;
    fw::Ref<fw::Picture> stop() override;

    // The application's menu handlers; each answers False.
    bool _FileOpen_Action();
    bool _FileNewWorkflow_Action();
    bool _FileLogfile_Action();
    bool _AppleAboutLumenFolio_Action();
    bool _HelpAboutLumenFolio_Action();
    bool _EditPreferences_Action();

protected:
    void Event_Open() override;
    void Event_Close() override;
    void Event_NewDocument() override;
    void Event_OpenDocument(const fw::Ref<fw::FolderItem>& item) override;
    bool Event_HandleAppleEvent(const fw::String& eventClass, const fw::String& eventID) override;
    void Event_EnableMenuItems() override;

    // Making and loading workflow windows. Tests put light windows in their place.
    virtual fw::Ref<fw::Window> CreateWorkflowWindow();
    virtual bool LoadWorkflowInto(const fw::Ref<fw::Window>& window, const fw::Ref<fw::FolderItem>& file);
    virtual bool HasUnsavedChanges(const fw::Ref<fw::Window>& window) const;
    virtual void MarkUnchanged(const fw::Ref<fw::Window>& window);

private:
    void NumberWindowEntries();
    void QuitIfNoWindowIsLeft();
    void ShowPreferences();
    void ShowAboutBox();

    WhenLastWindowCloses whenLastWindowCloses_;
    int documentsHandedOver_ = 0;
    int documentsOpened_ = 0;
};

}  // namespace quillark
