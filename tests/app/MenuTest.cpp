// The menu bar as built, the application's menu enabling, the order in which a command is
// offered (front window, then application), and disabled items, which never run.
#include "app/Menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/menus/AppleMenuItem.h"
#include "framework/menus/PrefsMenuItem.h"
#include "framework/menus/QuitMenuItem.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/ui/FolderItemDialog.h"
#include "shared/MenuAccessors.h"
#include "support/AppFixture.h"

namespace quillark::test {
namespace {

using MenuTest = AppFixture;

// "name caption shortcut class autoenable" for each entry of a menu.
std::vector<std::string> Describe(const fw::Ref<fw::MenuItem>& menu) {
    std::vector<std::string> lines;
    for (int i = 0; i < menu->Count(); ++i) {
        auto item = menu->Item(i);
        // The casts are tried in order, Quit, then Prefs, then Apple, and the first that matches
        // names the kind; an entry of none of these kinds shows as "Item".
        const char* kind = dynamic_cast<fw::QuitMenuItem*>(item.Get())    ? "Quit"
                           : dynamic_cast<fw::PrefsMenuItem*>(item.Get()) ? "Prefs"
                           : dynamic_cast<fw::AppleMenuItem*>(item.Get()) ? "Apple"
                                                                          : "Item";
        // Each entry becomes one line such as "FileQuit 'Quit' [Cmd+Q] Quit auto". A divider shows
        // as '-' with empty brackets, and " auto" is added only when AutoEnable is set.
        lines.push_back(item->Name() + " '" + item->Text() + "' [" + item->KeyboardShortcut() + "] " + kind +
                        (item->AutoEnable() ? " auto" : ""));
    }
    return lines;
}

TEST_F(MenuTest, TheBarHoldsFourMenusWithTheirEntriesInOrder) {
    auto bar = Menu::Instance();
    // Instance hands back the same bar object on every call, so a second call does not build a
    // second bar.
    EXPECT_EQ(Menu::Instance().Get(), bar.Get()) << "built once";
    // This is an ASSERT so that the loops below, which index 0 to 3, never run past a shorter bar.
    ASSERT_EQ(bar->Count(), 4);
    std::vector<std::string> menus;
    for (int i = 0; i < 4; ++i)
        menus.push_back(bar->Item(i)->Name() + " '" + bar->Item(i)->Text() + "'" + (bar->Item(i)->AutoEnable() ? " auto" : ""));
    EXPECT_EQ(menus, (std::vector<std::string>{"FileMenu 'File'", "EditMenu 'Edit'", "WindowMenu 'Window'", "HelpMenu 'Help'"}));
    // Each menu's parent is the bar, so that a change inside a menu reaches the bar's views.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->Item(i)->Parent().Get(), bar.Get()) << bar->Item(i)->Name();

    // Only FileQuit autoenables. Every other entry, dividers included, waits for an application or
    // window to enable it.
    EXPECT_EQ(Describe(bar->Child("FileMenu")), (std::vector<std::string>{
                                                    "FileNewWorkflow 'New' [Cmd+N] Item",
                                                    "FileOpen 'Open...' [Cmd+O] Item",
                                                    "FileClose 'Close' [Cmd+W] Item",
                                                    "FileSave 'Save' [Cmd+S] Item",
                                                    "FileSaveAs 'Save As...' [Cmd+Shift+S] Item",
                                                    "FileDivider1 '-' [] Item",
                                                    "FileProcessFile 'Process File...' [Cmd+Shift+O] Item",
                                                    "FileProcessFolder 'Process Folder...' [Cmd+option-O] Item",
                                                    "UntitledMenu5 '-' [] Item",
                                                    "FileRunWorkflow 'Run' [Cmd+R] Item",
                                                    "FileStopWorkflow 'Stop' [] Item",
                                                    "UntitledMenu4 '-' [] Item",
                                                    "FileLogfile 'Choose Logfile...' [Cmd+L] Item",
                                                    "UntitledMenu3 '-' [] Item",
                                                    "FileQuit 'Quit' [Cmd+Q] Quit auto",
                                                }));
    EXPECT_EQ(Describe(bar->Child("EditMenu")), (std::vector<std::string>{
                                                    "EditUndo 'Undo' [Cmd+Z] Item",
                                                    "UntitledMenu2 '-' [] Item",
                                                    "EditCut 'Cut' [Cmd+X] Item",
                                                    "EditCopy 'Copy' [Cmd+C] Item",
                                                    "EditPaste 'Paste' [Cmd+V] Item",
                                                    "EditClear 'Clear' [] Item",
                                                    "UntitledMenu1 '-' [] Item",
                                                    "EditAdd 'Add...' [] Item",
                                                    "EditDelete 'Delete' [] Item",
                                                    "UntitledMenu0 '-' [] Item",
                                                    "EditPreferences 'Preferences...' [] Prefs",
                                                }));
    // The Window menu is built empty; it gains an entry for each workflow window that opens.
    EXPECT_EQ(bar->Child("WindowMenu")->Count(), 0);
    // Help holds two About entries with the same caption, a plain one and an Apple one; the
    // application hides the plain one after UpdateMenus.
    EXPECT_EQ(Describe(bar->Child("HelpMenu")), (std::vector<std::string>{
                                                    "HelpAboutLumenFolio 'About Quillark...' [] Item",
                                                    "AppleAboutLumenFolio 'About Quillark...' [] Apple",
                                                }));
}

TEST_F(MenuTest, TheAccessorsFindTheirItemsInTheApplicationsBar) {
    // Start is needed first, because the accessors look their items up in the application's bar.
    Start();
    EXPECT_TRUE(FileNewWorkflow()->Name() == "FileNewWorkflow");
    EXPECT_EQ(FileDivider1()->Text(), "-");
    EXPECT_EQ(EditPreferences()->Text(), "Preferences...");
    EXPECT_EQ(AppleAboutLumenFolio()->Name(), "AppleAboutLumenFolio");
    EXPECT_EQ(WindowMenu()->Text(), "Window");
}

TEST_F(MenuTest, TheApplicationEnablesItsOwnItemsAndHidesTheSecondAbout) {
    LightMainApp& a = Start();
    // UpdateMenus runs the application's enabling pass; no window here enables anything.
    a.UpdateMenus();
    // FileQuit is checked here as well, although it autoenables.
    for (const char* name : {"FileNewWorkflow", "FileOpen", "FileLogfile", "EditPreferences", "AppleAboutLumenFolio", "FileQuit"}) {
        EXPECT_TRUE(a.MenuBar()->FindItem(name)->Enabled()) << name;
    }
    // These items are enabled only by the workflow window, so after the application's pass alone
    // they stay off.
    for (const char* name : {"FileSave", "FileClose", "FileRunWorkflow", "EditUndo", "EditAdd", "EditClear"}) {
        EXPECT_FALSE(a.MenuBar()->FindItem(name)->Enabled()) << name << ": the workflow window enables it";
    }
    EXPECT_FALSE(HelpAboutLumenFolio()->Visible());
    EXPECT_TRUE(AppleAboutLumenFolio()->Visible());
}

TEST_F(MenuTest, ACommandGoesToTheFrontWindowFirstThenToTheApplication) {
    LightMainApp& a = Start();
    int windowOpens = 0;
    bool windowAnswers = true;
    // The handler counts its calls and returns windowAnswers. True means the window took the
    // command, and false passes it on to the application.
    a.wfs[1]->AddMenuHandler("FileOpen", [&] {
        ++windowOpens;
        return windowAnswers;
    });
    // The window answers true, so the command ends there and the application's Open dialog never
    // shows.
    EXPECT_TRUE(a.ChooseMenuItem("FileOpen"));
    EXPECT_EQ(windowOpens, 1);
    EXPECT_TRUE(session.User().Transcript().empty()) << "the application's dialog did not show";

    windowAnswers = false;
    session.User().AnswerFileDialog("Open", nullptr);
    // The shortcut goes through the same dispatch as choosing the item. The window now declines,
    // so the application shows Open, which is answered with nullptr, that is, cancelled.
    a.PressShortcut("Cmd+O");
    EXPECT_EQ(windowOpens, 2);
    ASSERT_EQ(session.User().Transcript().size(), 1u);
    EXPECT_EQ(session.User().Transcript()[0].title, "Open");
}

TEST_F(MenuTest, TheApplicationsOpenDialogOffersWorkflowFiles) {
    LightMainApp& a = Start();
    // Closing the only workflow window leaves no window to take FileOpen first, so the
    // application's own Open dialog shows.
    a.wfs[1]->Close();
    fw::Ref<fw::FolderItem> chosen = WorkflowFile("picked.pwf");
    session.User().AnswerFileDialog("Open", chosen);
    a.ChooseMenuItem("FileOpen");
    ASSERT_EQ(session.User().Transcript().size(), 1u);
    EXPECT_EQ(session.User().Transcript()[0].texts, (std::vector<fw::String>{"Choose a workflow file"}));
    // The opened file takes the single Window entry with Cmd+1, because the closed window's entry
    // is gone.
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"picked.pwf|1"}));

    // This is a separate dialog given the workflow type's filter, used only to check which files
    // that filter accepts.
    fw::OpenDialog filter;
    filter.SetFilter(FileTypes::kWorkflow);
    EXPECT_TRUE(filter.Accepts(*chosen));
    scratch.WriteFile("docs/paper.pdf", "%PDF");
    EXPECT_FALSE(filter.Accepts(*Item("docs/paper.pdf")));
}

TEST_F(MenuTest, DisabledItemsAreNeverDispatchedNotEvenByTheirShortcuts) {
    LightMainApp& a = Start();
    auto window = a.WindowAt(1);
    int saves = 0;
    window->AddMenuHandler("FileSave", [&] {
        ++saves;
        return true;
    });
    // After Start, FileSave is disabled, so neither the menu nor Cmd+S reaches the handler, and
    // both calls return false.
    EXPECT_FALSE(a.ChooseMenuItem("FileSave"));
    EXPECT_FALSE(a.PressShortcut("Cmd+S"));
    EXPECT_EQ(saves, 0) << "Save is disabled unless the window enables it";

    // The window's enableMenuItems hook now enables FileSave. The shortcut then dispatches, so
    // enabling runs before the shortcut is matched.
    window->enableMenuItems = [] { FileSave()->SetEnabled(true); };
    EXPECT_TRUE(a.PressShortcut("Cmd+S"));
    EXPECT_EQ(saves, 1);

    // A hidden item is not dispatched either.
    int abouts = 0;
    // This is an application-level handler for the Help About entry, which the application keeps
    // hidden.
    a.AddMenuHandler("HelpAboutLumenFolio", [&] {
        ++abouts;
        return true;
    });
    EXPECT_FALSE(a.ChooseMenuItem("HelpAboutLumenFolio"));
    EXPECT_EQ(abouts, 0);
}

TEST_F(MenuTest, FileTypesCarryTheirCodesAndExtensions) {
    struct Case {
        const char* type;
        const char* fileName;
        const char* macType;
        const char* creator;
    };
    // The Mac type and creator codes are four characters each, so "PDF " keeps its trailing space.
    // "a.PDF" still finds the PDF type, so matching by name ignores letter case.
    for (const Case& c : {Case{FileTypes::kPdf, "a.PDF", "PDF ", "CARO"}, Case{FileTypes::kWorkflow, "w.pwf", "Pwfl", "LmFo"},
                          Case{FileTypes::kLog, "x.log", "TEXT", "ttxt"}}) {
        SCOPED_TRACE(c.type);
        auto type = fw::FileTypeRegistry::FindForFileName(c.fileName);
        ASSERT_TRUE(type.has_value());
        EXPECT_EQ(type->Name(), c.type);
        EXPECT_EQ(type->MacType(), c.macType);
        EXPECT_EQ(type->MacCreator(), c.creator);
    }
    // The prefs type has no extension, so FindForFileName cannot find it and it is looked up by
    // its type name instead.
    auto prefs = fw::FileTypeRegistry::Find(FileTypes::kPrefs);
    ASSERT_TRUE(prefs.has_value());
    EXPECT_TRUE(prefs->Extensions().empty());
    EXPECT_EQ(prefs->MacType(), "pref");
    EXPECT_EQ(prefs->MacCreator(), "LmFo");
}

}  // namespace
}  // namespace quillark::test
