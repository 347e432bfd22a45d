/*
 * Runs the application's start-up and quit and keeps the workflow windows. Event_Open renames the
 * old preferences file, loads the preferences and picks the log file; Event_Close saves them and
 * warns when that fails. Each new or opened window goes through AddChildWindow, which appends a
 * WindowMenuItem to openwindows, renumbers the Cmd keys and raises wfwsOpen by one.
 * CloseChildWindow removes the matching entry, lowers wfwsOpen and, under the Quit policy, posts a
 * check that quits once no entry is left. wfs, openwindows and wfwsOpen are shared state that
 * these steps keep in step.
 */
#include "app/MainApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/AboutBox.h"
#include "app/BundlePictures.h"
#include "app/FileTypes.h"
#include "app/Menu.h"
#include "app/PrefsDialog.h"
#include "framework/files/SpecialFolder.h"
#include "framework/runtime/EventLoop.h"
#include "framework/ui/FolderItemDialog.h"
#include "shared/MenuAccessors.h"
#include "shared/StandardDialog.h"
#include "workflow/WorkflowWindow.h"

#ifndef QUILLARK_VERSION
// The fallback used when the build defines no version: the constructor's string literals join to
// "Quillark 0".
#define QUILLARK_VERSION "0"
#endif

namespace quillark {

namespace {

constexpr const char* kPrefsFileName = "Quillark Prefs";
constexpr const char* kOldPrefsFileName = "Lumen Folio Prefs";
constexpr const char* kLogFileName = "Quillark Logfile";

// The "logfile" preference: an absolute path in the program's ":" form, or a POSIX one.
fw::Ref<fw::FolderItem> LogFileFromPreference(const fw::String& path) {
    if (path.empty()) return nullptr;
    // A leading slash marks a POSIX path; any other text, including the ":" form, goes to
    // FromAbsolutePath.
    if (path[0] == '/') return fw::FolderItem::FromPosixPath(path);
    return fw::FolderItem::FromAbsolutePath(path);
}

// Why a document that loaded into no window did not: the system's reason when the file cannot be
// read at all, else the workflow reader's refusal (its format questions were answered No).
fw::String WhyNotOpened(const fw::FolderItem& file) {
    // This runs only after a load failed. A file that still opens as text was readable, so the
    // workflow reader refused it. Only an unreadable file has its error code read: EISDIR gives
    // "it is a folder", 0 gives "it could not be read", and any other code gives the system's text
    // for it.
    if (file.OpenAsTextFile()) return "it was not read as a workflow file";
    const int error = file.LastErrorCode();
    if (error == EISDIR) return "it is a folder";
    return error != 0 ? fw::String(std::strerror(error)) : fw::String("it could not be read");
}

fw::Ref<fw::FolderItem> DefaultLogFile() {
    fw::Ref<fw::FolderItem> folder = fw::SpecialFolder::ApplicationFolder();
    // With no application folder there is no default, so logfile can stay nullptr.
    return folder ? folder->Child(kLogFileName) : nullptr;
}

}  // namespace

MainApp::MainApp(WhenLastWindowCloses policy) : whenLastWindowCloses_(policy) {
    SetLongVersion("Quillark " QUILLARK_VERSION);
    SetMenuBar(Menu::Instance());
    AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
    AddMenuHandler("FileNewWorkflow", [this] { return _FileNewWorkflow_Action(); });
    AddMenuHandler("FileLogfile", [this] { return _FileLogfile_Action(); });
    AddMenuHandler("AppleAboutLumenFolio", [this] { return _AppleAboutLumenFolio_Action(); });
    AddMenuHandler("HelpAboutLumenFolio", [this] { return _HelpAboutLumenFolio_Action(); });
    AddMenuHandler("EditPreferences", [this] { return _EditPreferences_Action(); });
}

// Entries start at index 1 because element 0 of openwindows is the empty slot made by its
// initialiser.
MainApp::~MainApp() {
    // The menu bar outlives this object; entries of windows still listed go with it.
    for (std::size_t i = 1; i < openwindows.size(); ++i) openwindows[i]->Close();
}

// dynamic_cast yields nullptr when nothing is installed or the installed services are not a
// MainApp.
MainApp* MainApp::Installed() { return dynamic_cast<MainApp*>(AppServices::Installed()); }

// ---- Start-up and quit

void MainApp::Event_Open() {
    // Resetting the counter makes the first NewWorkflow window plain "untitled".
    wfWinCount = 0;
    fw::Ref<fw::FolderItem> prefsFolder = fw::SpecialFolder::Preferences();
    if (prefsFolder) {
        // The old name gives way only when the new one is free: a rename never replaces a file.
        fw::Ref<fw::FolderItem> oldFile = prefsFolder->Child(kOldPrefsFileName);
        if (oldFile && oldFile->Exists()) oldFile->SetName(kPrefsFileName);
    }
    // With no preferences folder, the manager is given no file.
    prefs = fw::MakeRef<PrefsManager>(prefsFolder ? prefsFolder->Child(kPrefsFileName) : nullptr);
    // An empty logfile preference gives nullptr and so falls through to the default log in the
    // application folder.
    logfile = prefs->Exists("logfile") ? LogFileFromPreference(prefs->GetString("logfile")) : nullptr;
    if (!logfile) logfile = DefaultLogFile();
    // The value is set only when absent, so a stored false from the user is kept.
    if (!prefs->Exists("newusethreads")) prefs->Set("newusethreads", true);
    namestring = LongVersion();
}

void MainApp::Event_Close() {
    // This returns when Event_Open never made the preferences or when saving succeeded; only a
    // failed save goes on to the log, stderr and the dialog.
    if (!prefs || prefs->Save()) return;
    // The old file is kept as it was; say so rather than lose the settings unnoticed.
    WriteLog(fw::String(kPrefsFileName) + ": could not be saved; the previous preferences were kept.");
    std::fprintf(stderr, "quillark: the preferences could not be saved\n");
    auto dialog = fw::Window::Create<StandardDialog>();
    dialog->DoDialog("Preferences Not Saved",
                     "Quillark could not save its preferences. The previous preferences file was kept.", "OK",
                     "", "", 1);
}

void MainApp::Event_NewDocument() { NewWorkflow(); }

void MainApp::Event_OpenDocument(const fw::Ref<fw::FolderItem>& item) {
    // These two counters are all that OpenedNoneOfItsDocuments reads.
    ++documentsHandedOver_;
    // OpenWorkflow returns nothing, so success is judged by wfs growing; it appends only after a
    // successful load.
    const std::size_t windowsBefore = wfs.size();
    OpenWorkflow(item);
    if (wfs.size() > windowsBefore) {
        ++documentsOpened_;
        return;
    }
    // A document that opens nothing would otherwise leave no trace: with no window at all, the
    // program would quit at once, silently.
    const fw::String problem = fw::String(item->PosixPath()) + ": " + WhyNotOpened(*item);
    documentsNotOpened.push_back(problem);
    std::fprintf(stderr, "quillark: could not open %s\n", problem.c_str());
}

// ---- Workflow windows

fw::Ref<fw::Window> MainApp::CreateWorkflowWindow() { return fw::Window::Create<WorkflowWindow>(); }

bool MainApp::LoadWorkflowInto(const fw::Ref<fw::Window>& window, const fw::Ref<fw::FolderItem>& file) {
    // A window that is not a WorkflowWindow gives an empty cast and counts as a failed load.
    auto workflow = fw::RefCast<WorkflowWindow>(window);
    if (!workflow) return false;
    workflow->myFile = file;
    return workflow->LoadWorkflow(workflow->myFile);
}

bool MainApp::HasUnsavedChanges(const fw::Ref<fw::Window>& window) const {
    auto workflow = fw::RefCast<WorkflowWindow>(window);
    return workflow && workflow->dataDirty;
}

void MainApp::MarkUnchanged(const fw::Ref<fw::Window>& window) {
    if (auto workflow = fw::RefCast<WorkflowWindow>(window)) workflow->dataDirty = false;
}

void MainApp::NewWorkflow() {
    fw::Ref<fw::Window> window = CreateWorkflowWindow();
    if (!window) return;
    // Titles by call: count 0 gives "untitled", count 1 gives "untitled 2", count 2 gives
    // "untitled 3". The number shown is the count plus one.
    window->SetTitle(wfWinCount == 0 ? fw::String("untitled") : "untitled " + fw::Str(wfWinCount + 1));
    ++wfWinCount;
    wfs.push_back(window);
    AddChildWindow(window);
    window->Show();
}

void MainApp::OpenWorkflow(const fw::Ref<fw::FolderItem>& file) {
    fw::Ref<fw::Window> untitled;
    // The only Window-menu entry, if it is untitled and unchanged, is replaced by the opened file.
    // It is noted here and closed only after the new window has been added and shown, so the menu
    // never has zero entries in between.
    if (wfwsOpen == 1) {
        fw::Ref<fw::Window> only = openwindows[1]->TargetWindow();
        // The title must be exactly "untitled", so a window titled "untitled 2" is never replaced.
        if (only && !only->IsClosed() && fw::Equals(only->Title(), "untitled") && !HasUnsavedChanges(only))
            untitled = only;
    }
    fw::Ref<fw::Window> window = CreateWorkflowWindow();
    if (!window) return;
    if (LoadWorkflowInto(window, file)) {
        MarkUnchanged(window);
        wfs.push_back(window);
        AddChildWindow(window);
        window->Show();
        if (untitled) untitled->Close();
        return;
    }
    // A failed load still clears the changed flag before closing. The window was never put in wfs
    // or the menu.
    MarkUnchanged(window);
    window->Close();
}

// ---- The Window menu

void MainApp::AddChildWindow(const fw::Ref<fw::Window>& window) {
    auto entry = fw::MakeRef<WindowMenuItem>(window);
    openwindows.push_back(entry);
    // Numbering before Append gives the new entry its key when it joins the menu.
    NumberWindowEntries();
    WindowMenu()->Append(entry);
    ++wfwsOpen;
}

// A window with no entry leaves openwindows and wfwsOpen as they were, yet the renumbering and
// quit check still run.
void MainApp::CloseChildWindow(fw::Window* window) {
    for (std::size_t i = 1; i < openwindows.size(); ++i) {
        if (!openwindows[i]->StandsFor(window)) continue;
        fw::Ref<WindowMenuItem> entry = openwindows[i];
        // The loop breaks right after erasing, so the shifted indices are never used.
        openwindows.erase(openwindows.begin() + static_cast<std::ptrdiff_t>(i));
        entry->Close();
        --wfwsOpen;
        break;
    }
    // Closing the entry at position 2 of 4 moves the former third and fourth entries to Cmd+2 and
    // Cmd+3.
    NumberWindowEntries();
    QuitIfNoWindowIsLeft();
}

void MainApp::ChangeChildWindowName(fw::Window* window, const fw::String& newTitle) {
    for (std::size_t i = 1; i < openwindows.size(); ++i) {
        if (!openwindows[i]->StandsFor(window)) continue;
        openwindows[i]->SetText(newTitle);
        return;
    }
}

void MainApp::GotoWindow(const fw::Ref<fw::Window>& window) {
    if (window && !window->IsClosed()) window->Show();
}

void MainApp::NumberWindowEntries() {
    // The first nine entries carry Cmd+1 to Cmd+9, by position.
    for (std::size_t i = 1; i < openwindows.size(); ++i)
        openwindows[i]->SetCommandKey(i <= 9 ? fw::Str(static_cast<int>(i)) : fw::String());
}

void MainApp::QuitIfNoWindowIsLeft() {
    // Under KeepRunning, or when a quit is already under way, nothing is posted.
    if (whenLastWindowCloses_ != WhenLastWindowCloses::Quit || IsQuitting()) return;
    // Later, once the closing window has finished closing.
    fw::EventLoop::Instance().Post([this] {
        // Both conditions are checked again when the task runs, because a window may have been
        // added or a quit begun meanwhile.
        if (wfwsOpen == 0 && !IsQuitting()) Quit();
    });
}

// ---- Pictures

fw::Ref<fw::Picture> MainApp::start() { return BundlePictures::start(); }
fw::Ref<fw::Picture> MainApp::stop() { return BundlePictures::stop(); }

// ---- Menus and commands

void MainApp::Event_EnableMenuItems() {
    FileOpen()->SetEnabled(true);
    FileNewWorkflow()->SetEnabled(true);
    FileLogfile()->SetEnabled(true);
    AppleAboutLumenFolio()->SetEnabled(true);
    // Only the Apple-class About item is shown; both About items lead to ShowAboutBox.
    HelpAboutLumenFolio()->SetVisible(false);
    EditPreferences()->SetEnabled(true);
}

bool MainApp::Event_HandleAppleEvent(const fw::String& eventClass, const fw::String& eventID) {
    // Only the pair "aevt"/"pref" is handled; every other pair returns false.
    if (!fw::Equals(eventClass, "aevt") || !fw::Equals(eventID, "pref")) return false;
    ShowPreferences();
    return true;
}

bool MainApp::_FileOpen_Action() {
    fw::OpenDialog dialog;
    dialog.SetFilter(FileTypes::kWorkflow);
    dialog.SetPromptText("Choose a workflow file");
    dialog.SetActionButtonCaption("Open");
    dialog.SetTitle("Open");
    // A cancelled dialog gives nullptr and nothing is opened.
    if (fw::Ref<fw::FolderItem> file = dialog.ShowModal()) OpenWorkflow(file);
    return false;
}

bool MainApp::_FileNewWorkflow_Action() {
    NewWorkflow();
    return false;
}

bool MainApp::_FileLogfile_Action() {
    fw::SaveAsDialog dialog;
    dialog.SetFilter(FileTypes::kLog);
    dialog.SetPromptText("Save logfile as:");
    dialog.SetActionButtonCaption("Save");
    dialog.SetTitle("Save Logfile");
    dialog.SetSuggestedFileName(kLogFileName);
    // An existing log is added to, never replaced: asking to replace it would say otherwise.
    dialog.SetConfirmsReplace(false);
    fw::Ref<fw::FolderItem> chosen = dialog.ShowModal();
    if (!chosen) return false;
    // An existing log is moved to the chosen place, so its content carries over. Otherwise only
    // the new path is remembered.
    if (logfile && logfile->Exists()) logfile->MoveFileTo(chosen);
    logfile = chosen;
    return false;
}

bool MainApp::_AppleAboutLumenFolio_Action() {
    ShowAboutBox();
    return false;
}

bool MainApp::_HelpAboutLumenFolio_Action() {
    ShowAboutBox();
    return false;
}

bool MainApp::_EditPreferences_Action() {
    ShowPreferences();
    return false;
}

// Instance reuses an open dialog, so repeated commands do not stack copies.
void MainApp::ShowPreferences() { PrefsDialog::Instance()->ShowModal(); }

void MainApp::ShowAboutBox() { AboutBox::Instance()->ShowModal(); }

}  // namespace quillark
