// Menus: the update before every dispatch, dispatch order (the front window, then the
// application), shortcuts, disabled items, quitting, and shortcut texts.
#include "framework/ui/Application.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "framework/menus/MenuBar.h"
#include "framework/menus/QuitMenuItem.h"
#include "framework/runtime/Scheduler.h"
#include "framework/menus/ShortcutKey.h"
#include "framework/ui/Window.h"
#include "framework/runtime/Yield.h"
#include "framework/headless/HeadlessSession.h"

namespace {

// AutoEnable is off unless asked for, so UpdateMenus disables the item until some
// Event_EnableMenuItems enables it.
fw::Ref<fw::MenuItem> Item(const char* name, const char* text, const char* shortcut, bool autoEnable = false) {
    auto item = fw::MakeRef<fw::MenuItem>();
    item->SetName(name);
    item->SetAutoEnable(autoEnable);
    item->SetText(text);
    item->SetKeyboardShortcut(shortcut);
    return item;
}

// The application's handlers log and return false, so a command that reaches the application with
// no window taking it makes ChooseMenuItem report false.
class TestApp : public fw::Application {
public:
    std::vector<std::string> log;
    bool openHandled = false;

    TestApp() {
        auto bar = fw::MakeRef<fw::MenuBar>();
        auto file = Item("FileMenu", "File", "");
        bar->Append(file);
        file->Append(Item("FileNewWorkflow", "New", "Cmd+N"));
        file->Append(Item("FileOpen", "Open...", "Cmd+O"));
        file->Append(Item("FileSave", "Save", "Cmd+S"));
        file->Append(Item("FileProcessFolder", "Process Folder...", "Cmd+option-O"));
        file->Append(Item("FileDivider1", "-", ""));
        auto quit = fw::MakeRef<fw::QuitMenuItem>();
        quit->SetName("FileQuit");
        quit->SetText("Quit");
        quit->SetKeyboardShortcut("Cmd+Q");
        file->Append(quit);
        auto windowMenu = Item("WindowMenu", "Window", "");
        bar->Append(windowMenu);
        SetMenuBar(bar);
        AddMenuHandler("FileOpen", [this] {
            log.push_back("app FileOpen");
            return false;
        });
        AddMenuHandler("FileNewWorkflow", [this] {
            log.push_back("app FileNewWorkflow");
            return false;
        });
    }

protected:
    // On every update the application enables only FileOpen and FileNewWorkflow. FileSave depends
    // on the front window.
    void Event_EnableMenuItems() override {
        MenuBar()->FindItem("FileOpen")->SetEnabled(true);
        MenuBar()->FindItem("FileNewWorkflow")->SetEnabled(true);
    }
    void Event_Open() override { log.push_back("Open"); }
    void Event_NewDocument() override { log.push_back("NewDocument"); }
    void Event_OpenDocument(const fw::Ref<fw::FolderItem>& item) override { log.push_back("OpenDocument " + item->Name()); }
    void Event_Close() override { log.push_back("app Close"); }
    // Only "aevt"/"pref" is accepted; the test passes "AEVT", so Equals is expected to ignore
    // case.
    bool Event_HandleAppleEvent(const fw::String& eventClass, const fw::String& eventID) override {
        return fw::Equals(eventClass, "aevt") && fw::Equals(eventID, "pref");
    }
};

class DocumentWindow : public fw::Window {
public:
    DocumentWindow(TestApp& app, std::string name) : app_(app), name_(std::move(name)) {}
    bool dirty = false;
    bool handlesOpen = true;
    // keepOpen is what CancelClose returns; true keeps the window open.
    bool keepOpen = false;
    // Runs inside CancelClose, before it returns, so a test can act at that moment.
    std::function<void()> onCancelClose;

protected:
    // FileOpen returns handlesOpen: when it is false the command goes on to the application.
    void AddMenuHandlers() override {
        AddMenuHandler("FileOpen", [this] {
            app_.log.push_back(name_ + " FileOpen");
            return handlesOpen;
        });
        AddMenuHandler("FileSave", [this] {
            app_.log.push_back(name_ + " FileSave");
            return true;
        });
    }
    void Event_EnableMenuItems() override {
        // FileSave is enabled only while dirty. The divider is enabled as well, to show that
        // enabling a separator still does not make it a command.
        app_.MenuBar()->FindItem("FileSave")->SetEnabled(dirty);
        app_.MenuBar()->FindItem("FileDivider1")->SetEnabled(true);
    }
    // appQuitting adds "quitting" to the log line; a plain Close leaves the text empty after the
    // name.
    bool Event_CancelClose(bool appQuitting) override {
        app_.log.push_back(name_ + " CancelClose " + (appQuitting ? "quitting" : ""));
        if (onCancelClose) onCancelClose();
        return keepOpen;
    }
    void Event_CloseCancelled() override { app_.log.push_back(name_ + " CloseCancelled"); }
    void Event_Close() override { app_.log.push_back(name_ + " Close"); }

private:
    TestApp& app_;
    std::string name_;
};

class MenuTest : public ::testing::Test {
protected:
    TestApp app;  // outlives the session, whose end closes the windows that log to it
    fw::HeadlessSession session;
};

TEST_F(MenuTest, UpdateDisablesEveryEntryWithoutAutoEnableThenAsksTheFrontWindowAndTheApp) {
    // Enabled by hand, yet UpdateMenus disables it again because its AutoEnable is off and no
    // window enables it.
    app.MenuBar()->FindItem("FileSave")->SetEnabled(true);
    app.UpdateMenus();
    EXPECT_FALSE(app.MenuBar()->FindItem("FileSave")->Enabled());
    EXPECT_TRUE(app.MenuBar()->FindItem("FileOpen")->Enabled());
    EXPECT_TRUE(app.MenuBar()->FindItem("FileQuit")->Enabled()) << "AutoEnable on";
    EXPECT_TRUE(app.MenuBar()->Child("FileMenu")->Enabled()) << "the menus themselves stay usable";

    auto window = fw::Window::Create<DocumentWindow>(app, "w");
    window->dirty = true;
    window->Show();
    app.UpdateMenus();
    EXPECT_TRUE(app.MenuBar()->FindItem("FileSave")->Enabled());
    window->Hide();
    app.UpdateMenus();
    EXPECT_FALSE(app.MenuBar()->FindItem("FileSave")->Enabled()) << "only the front window enables its items";
}

TEST_F(MenuTest, CommandGoesToTheFrontWindowFirstThenToTheApplication) {
    // With no window, the application's handler runs and logs, but it returns false.
    EXPECT_FALSE(app.ChooseMenuItem("FileOpen"));
    auto back = fw::Window::Create<DocumentWindow>(app, "back");
    auto front = fw::Window::Create<DocumentWindow>(app, "front");
    back->Show();
    front->Show();
    // Front handles FileOpen and returns true, so the application is never asked. That is the
    // second entry in the expected log.
    EXPECT_TRUE(app.ChooseMenuItem("FileOpen"));
    front->handlesOpen = false;
    EXPECT_FALSE(app.ChooseMenuItem("FileOpen"));
    front->Hide();
    // With front hidden, back becomes the front window and takes the shortcut.
    EXPECT_TRUE(app.PressShortcut("Ctrl+O"));  // Cmd is Ctrl
    const std::vector<std::string> expected = {"app FileOpen", "front FileOpen", "front FileOpen", "app FileOpen",
                                               "back FileOpen"};
    EXPECT_EQ(app.log, expected);
}

TEST_F(MenuTest, DisabledItemsAreNeverDispatchedNotEvenByTheirShortcut) {
    auto window = fw::Window::Create<DocumentWindow>(app, "w");
    window->Show();
    // FileSave is disabled while the window is clean, so neither the menu nor the shortcut reaches
    // a handler and the log stays empty.
    EXPECT_FALSE(app.ChooseMenuItem("FileSave"));
    EXPECT_FALSE(app.PressShortcut("Cmd+S"));
    EXPECT_TRUE(app.log.empty());
    window->dirty = true;
    // "cmd-s" in lower case with a hyphen normalises to the same shortcut as "Cmd+S".
    EXPECT_TRUE(app.PressShortcut("cmd-s"));
    EXPECT_EQ(app.log, std::vector<std::string>{"w FileSave"});
    EXPECT_FALSE(app.ChooseMenuItem("FileDivider1")) << "a separator is never a command";
    EXPECT_FALSE(app.ChooseMenuItem("NoSuchItem"));
    auto item = app.MenuBar()->FindItem("FileOpen");
    item->SetVisible(false);
    app.log.clear();
    // A hidden item's shortcut does not fire, even though the application enables the item.
    EXPECT_FALSE(app.PressShortcut("Cmd+O"));
}

TEST_F(MenuTest, CommandKeysAndTheOddShortcutTextsBind) {
    auto entry = fw::MakeRef<fw::MenuItem>();
    entry->SetText("untitled");
    entry->SetCommandKey("1");
    int chosen = 0;
    entry->Action = [&] {
        ++chosen;
        return false;
    };
    app.MenuBar()->Child("WindowMenu")->Append(entry);
    // The action returns false, so PressShortcut may report false; the || accepts that, and the
    // next check proves the action ran once.
    EXPECT_TRUE(app.PressShortcut("Ctrl+1") || chosen == 1);
    EXPECT_EQ(chosen, 1);

    auto folder = app.MenuBar()->FindItem("FileProcessFolder");
    folder->Action = [&] { return true; };
    app.AddMenuHandler("FileProcessFolder", [] { return true; });
    // Enabled only by its window; here by the item's own handler.
    app.AddMenuHandler("x", [] { return true; });
    // "Cmd+option-O" normalises to Ctrl+Alt+O. Neither an Action nor handlers enable the item, so
    // the shortcut is refused.
    EXPECT_FALSE(app.PressShortcut("Ctrl+Alt+O")) << "disabled: AutoEnable off and nobody enables it";
}

// Cmd becomes Ctrl and option becomes Alt, case is fixed, and Ctrl comes first. "Cmd++" keeps "+"
// as its key, blank text gives "", and a key with no modifier stays as it is.
TEST_F(MenuTest, ShortcutTextsNormalise) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{"Cmd+N", "Ctrl+N"}, Case{"Cmd+Shift+S", "Ctrl+Shift+S"}, Case{"cmd+shift+s", "Ctrl+Shift+S"},
                          Case{"Cmd+option-O", "Ctrl+Alt+O"}, Case{"Shift+Cmd+O", "Ctrl+Shift+O"},
                          Case{"Cmd++", "Ctrl++"}, Case{"Cmd+-", "Ctrl+-"}, Case{"", ""}, Case{"  ", ""},
                          Case{"F1", "F1"}})
        EXPECT_EQ(fw::ShortcutKey::Normalize(c.text), c.expected) << c.text;
    EXPECT_EQ(fw::ShortcutKey::FromCommandKey("9"), "Ctrl+9");
    EXPECT_EQ(fw::ShortcutKey::FromCommandKey(""), "");
}

// With no items, Start raises Open and then NewDocument. With items, it raises Open and then one
// OpenDocument per item, in the order given.
TEST_F(MenuTest, StartRaisesOpenThenNewDocumentOrOneOpenDocumentEach) {
    app.Start({});
    app.Start({fw::FolderItem::FromPosixPath("/tmp/a.lfw"), fw::FolderItem::FromPosixPath("/tmp/b.lfw")});
    const std::vector<std::string> expected = {"Open", "NewDocument", "Open", "OpenDocument a.lfw",
                                               "OpenDocument b.lfw"};
    EXPECT_EQ(app.log, expected);
    EXPECT_TRUE(app.RaiseAppleEvent("AEVT", "pref"));
    EXPECT_FALSE(app.RaiseAppleEvent("aevt", "quit"));
}

// Quit asks the windows from the front (c, then b) and stops at b's refusal, so a is never asked.
// The windows that were asked then hear CloseCancelled in the same order.
TEST_F(MenuTest, QuitAsksEveryWindowAndOneRefusalCancelsIt) {
    auto a = fw::Window::Create<DocumentWindow>(app, "a");
    auto b = fw::Window::Create<DocumentWindow>(app, "b");
    auto c = fw::Window::Create<DocumentWindow>(app, "c");
    a->Show();
    b->Show();
    c->Show();
    b->keepOpen = true;
    EXPECT_FALSE(app.ChooseMenuItem("FileQuit"));
    EXPECT_FALSE(a->IsClosed() || b->IsClosed() || c->IsClosed());
    // c agreed to close and readied itself for it: it hears that it stays open; a was never asked.
    const std::vector<std::string> cancelled = {"c CancelClose quitting", "b CancelClose quitting",
                                                "c CloseCancelled", "b CloseCancelled"};
    EXPECT_EQ(app.log, cancelled);

    app.log.clear();
    b->keepOpen = false;
    // c is closed on its own first, so its CancelClose has no "quitting" text. Quit then asks b
    // and a, closes them in that order, and the application's Close comes last.
    c->Close();
    EXPECT_TRUE(app.PressShortcut("Cmd+Q"));
    const std::vector<std::string> expected = {"c CancelClose ", "c Close", "b CancelClose quitting",
                                               "a CancelClose quitting", "b Close", "a Close", "app Close"};
    EXPECT_EQ(app.log, expected);
    EXPECT_TRUE(a->IsClosed() && b->IsClosed());
}

// The last CloseCancelled reaches a window already closed and is ignored, so the log ends at "w
// Close".
TEST_F(MenuTest, AWindowThatKeepsItselfOpenOnCloseHearsCloseCancelled) {
    auto window = fw::Window::Create<DocumentWindow>(app, "w");
    window->keepOpen = true;
    window->Close();
    window->keepOpen = false;
    window->Close();
    window->CloseCancelled();
    const std::vector<std::string> expected = {"w CancelClose ", "w CloseCancelled", "w CancelClose ", "w Close"};
    EXPECT_EQ(app.log, expected) << "and a closed window hears nothing more";
}

TEST_F(MenuTest, QuitLetsRunningThreadsFinishBeforeTheWindowsClose) {
    auto window = fw::Window::Create<DocumentWindow>(app, "w");
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    bool stop = false;
    const fw::FiberId job = scheduler.Spawn([&] {
        while (!stop) scheduler.Block();
        app.log.push_back("job ends");
    });
    // The job runs until it blocks, so it is still running when Quit begins.
    session.RunUntilIdle();
    // What a window's CancelClose does to its running job: it tells it to stop, and the job
    // ends at its next yield, after CancelClose returned.
    window->onCancelClose = [&] {
        stop = true;
        scheduler.Wake(job);
    };
    // Quit waits for the woken job to finish after CancelClose returns and before any window
    // closes.
    EXPECT_TRUE(app.Quit());
    const std::vector<std::string> expected = {"w CancelClose quitting", "job ends", "w Close", "app Close"};
    EXPECT_EQ(app.log, expected);
}

// Child looks only at direct children. FindItem searches the whole tree and ignores case. Close
// removes the item from its menu, lowering Count by one.
TEST_F(MenuTest, ItemsCloseOutOfTheirMenuAndAreFoundAnywhereByName) {
    auto bar = app.MenuBar();
    EXPECT_TRUE(bar->Child("FileSave").IsNil()) << "Child looks one level down";
    EXPECT_FALSE(bar->FindItem("filesave").IsNil());
    auto file = bar->Child("FileMenu");
    const int count = file->Count();
    bar->FindItem("FileSave")->Close();
    EXPECT_EQ(file->Count(), count - 1);
    EXPECT_TRUE(bar->FindItem("FileSave").IsNil());
}

}  // namespace
