// The application object: start-up in a scratch home (preferences file names, defaults, the log
// location), preferences written only at quit, the log line, the numbering of untitled windows,
// and which window a newly opened workflow replaces.
#include "app/MainApp.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/runtime/Thread.h"
#include "framework/runtime/Yield.h"
#include "framework/text/Date.h"
#include "framework/ui/WindowRegistry.h"
#include "shared/PrefsManager.h"
#include "support/AppFixture.h"

namespace quillark::test {
namespace {

namespace fs = std::filesystem;

using MainAppTest = AppFixture;

// A preferences file holding the given Booleans and strings, as the store writes it.
void WritePrefs(const fw::Ref<fw::FolderItem>& file, const std::vector<std::pair<const char*, bool>>& flags,
                const std::vector<std::pair<const char*, std::string>>& texts = {}) {
    // Fills a store over the given file and writes it out. ASSERT_TRUE in this void helper returns
    // only from the helper on failure, so callers go on with a file that may not exist.
    PrefsManager store(file);
    for (const auto& [name, value] : flags) store.Set(name, value);
    for (const auto& [name, value] : texts) store.Set(name, fw::String(value));
    ASSERT_TRUE(store.Save());
}

TEST_F(MainAppTest, FirstStartDefaultsAndWritesThePreferencesOnlyAtQuit) {
    LightMainApp& a = Start();
    // On a first start, newusethreads is given a default of true, while scripterrors is left
    // unset.
    EXPECT_TRUE(a.prefs->Exists("newusethreads"));
    EXPECT_TRUE(a.prefs->GetBoolean("newusethreads"));
    EXPECT_FALSE(a.prefs->Exists("scripterrors"));
    EXPECT_EQ(a.logfile->PosixPath(), scratch.PathOf("app/Quillark Logfile"));
    // The log file is named at start, but the file itself appears only with its first line.
    EXPECT_FALSE(a.logfile->Exists()) << "the log is made by its first line";
    EXPECT_EQ(a.namestring, a.LongVersion());
    EXPECT_FALSE(a.namestring.empty());
    // Preferences reach the disk only through Quit, so nothing may exist here yet.
    EXPECT_FALSE(fs::exists(scratch.PathOf("config/Quillark Prefs"))) << "nothing written before quitting";

    ASSERT_TRUE(a.Quit());
    ASSERT_TRUE(fs::exists(scratch.PathOf("config/Quillark Prefs")));
    PrefsManager written(Item("config/Quillark Prefs"));
    EXPECT_TRUE(written.GetBoolean("newusethreads"));
    // Where the file system keeps type codes, the file carries the preferences type's.
    scratch.WriteFile("probe", "");
    if (Item("probe")->SetMacType("abcd")) {
        EXPECT_EQ(Item("config/Quillark Prefs")->MacType(), "pref");
        EXPECT_EQ(Item("config/Quillark Prefs")->MacCreator(), "LmFo");
    }
}

// A job of some length: it writes its output in steps, yielding between them as jobs do.
class SteppedJob : public fw::Thread {
public:
    explicit SteppedJob(std::string path) : path_(std::move(path)) {}

protected:
    // Output goes to a ".part" file that is renamed only after all 50 steps. The final name
    // therefore exists only if the job ran to its end. Yield between steps lets other work run in
    // the middle.
    void Event_Run() override {
        std::ofstream out(path_ + ".part");
        for (int step = 0; step < 50; ++step) {
            out << "step " << step << "\n";
            fw::Yield();
        }
        out.close();
        fs::rename(path_ + ".part", path_);
    }

private:
    std::string path_;
};

TEST_F(MainAppTest, QuittingLetsARunningJobFinishBeforeThePreferencesAreWritten) {
    LightMainApp& a = Start();
    auto job = std::make_shared<SteppedJob>(scratch.PathOf("docs/out.txt"));
    job->Run();
    // Lets the thread begin, so that Quit finds a job still running and must wait for it.
    session.RunUntilIdle();  // let it start
    ASSERT_TRUE(a.Quit());
    EXPECT_FALSE(job->IsRunning());
    EXPECT_TRUE(fs::exists(scratch.PathOf("docs/out.txt"))) << "no output cut off";
    EXPECT_FALSE(fs::exists(scratch.PathOf("docs/out.txt.part")));
    EXPECT_TRUE(fs::exists(scratch.PathOf("config/Quillark Prefs")));
}

TEST_F(MainAppTest, TheOldPreferencesFileIsRenamedUnlessTheNewOneExists) {
    struct Case {
        const char* name;
        bool newFileToo;
    };
    for (const Case& c : {Case{"only the old file", false}, Case{"both files", true}}) {
        SCOPED_TRACE(c.name);
        // The config folder is cleared on each pass, so files from one case do not reach the next.
        fs::remove_all(scratch.PathOf("config"));
        fs::create_directories(scratch.PathOf("config"));
        WritePrefs(Item("config/Lumen Folio Prefs"), {{"scripterrors", true}, {"newusethreads", false}});
        if (c.newFileToo) WritePrefs(Item("config/Quillark Prefs"), {{"afterprocnowarn", true}});

        LightMainApp& a = Start();
        // With only the old file, it is renamed and so gone. When the new file already exists, the
        // old one is left in place and not read.
        EXPECT_EQ(fs::exists(scratch.PathOf("config/Lumen Folio Prefs")), c.newFileToo);
        if (c.newFileToo) {
            EXPECT_TRUE(a.prefs->GetBoolean("afterprocnowarn")) << "the new file is the one read";
            EXPECT_FALSE(a.prefs->Exists("scripterrors"));
            EXPECT_TRUE(a.prefs->GetBoolean("newusethreads")) << "defaulted, as the new file lacks it";
        } else {
            EXPECT_TRUE(a.prefs->GetBoolean("scripterrors"));
            EXPECT_FALSE(a.prefs->GetBoolean("newusethreads")) << "a stored False is kept";
        }
        // Ending the app lets the next pass's Start begin from nothing.
        app.reset();
    }
}

TEST_F(MainAppTest, TheLogfilePreferenceNamesTheLogFromTheStart) {
    const std::string path = scratch.PathOf("elsewhere.log");
    // The preference holds the path in colon form, converted from the scratch POSIX path.
    WritePrefs(Item("config/Quillark Prefs"), {},
               {{"logfile", std::string(fw::FolderItem::PosixToColonPath(path, fw::FolderItem::ItemKind::File))}});
    LightMainApp& a = Start();
    a.WriteLog("a.pdf: could not open");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(scratch.PathOf("app/Quillark Logfile")));
}

TEST_F(MainAppTest, ALogfilePreferenceThatNamesNoFileFallsBackToTheDefault) {
    // This colon path leads to no reachable file, so the default log location is used instead.
    WritePrefs(Item("config/Quillark Prefs"), {}, {{"logfile", "Other Disk:x.log"}});
    LightMainApp& a = Start();
    EXPECT_EQ(a.logfile->PosixPath(), scratch.PathOf("app/Quillark Logfile"));
}

TEST_F(MainAppTest, LogLinesAreShortDateBlankShortTimeColonMessage) {
    // The clock source returns a constant, so both log lines and `now` share one time and the
    // expected stamp matches. It is reset with {} afterwards so that later tests see the real
    // clock.
    fw::Date::SetNowSourceForTests([] { return 3'786'825'600.0 + 14 * 3600 + 7 * 60; });
    LightMainApp& a = Start();
    a.WriteLog("in.pdf: done");
    a.WriteLog("in.pdf: again");
    const fw::Date now;
    fw::Date::SetNowSourceForTests({});
    // Each line is ShortDate, a blank, ShortTime and a colon, then the message with no space
    // before it.
    const std::string stamp = now.ShortDate() + " " + now.ShortTime() + ":";
    EXPECT_EQ(scratch.ReadFile("app/Quillark Logfile"), stamp + "in.pdf: done\n" + stamp + "in.pdf: again\n");
}

TEST_F(MainAppTest, APreferencesFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    LightMainApp& a = Start();
    // The store's file lies below a plain file: no one, not even root, can create it.
    scratch.WriteFile("blocker", "x");
    // The replacement store's path runs through a plain file, so Save must fail when Quit writes.
    // Quit still returns true, and the failure shows up as an alert and a log line.
    a.prefs = fw::MakeRef<PrefsManager>(Item("blocker/Quillark Prefs"));
    session.User().AnswerModal("Preferences Not Saved", "OK");
    ASSERT_TRUE(a.Quit());
    EXPECT_EQ(session.User().PendingModalAnswers(), 0) << "the user is told";
    EXPECT_NE(scratch.ReadFile("app/Quillark Logfile").find("could not be saved"), std::string::npos);
}

TEST_F(MainAppTest, UntitledWindowsAreNumberedByHowManyWereMade) {
    LightMainApp& a = Start();
    // Windows are kept in wfs from index 1; Start with no documents makes one untitled window
    // there.
    ASSERT_EQ(a.wfwsOpen, 1);
    EXPECT_EQ(a.wfs[1]->Title(), "untitled");
    EXPECT_TRUE(a.wfs[1]->Visible());
    a.NewWorkflow();
    EXPECT_EQ(a.wfs[2]->Title(), "untitled 2");
    a.wfs[1]->Close();
    a.wfs[2]->Close();
    EXPECT_EQ(a.wfwsOpen, 0);
    a.NewWorkflow();
    // The suffix counts untitled windows ever made, not those open: after 1 and 2 are closed, the
    // third is still "untitled 3".
    EXPECT_EQ(a.wfs[3]->Title(), "untitled 3") << "numbers are not reused";
    EXPECT_EQ(a.wfs.size(), 4u) << "closed windows stay in the list";
}

TEST_F(MainAppTest, DocumentsAtStartOpenInsteadOfAnUntitledWindow) {
    // A loaded window does not move the untitled count, so the first new window afterwards is
    // plain "untitled".
    LightMainApp& a = Start({WorkflowFile("one.pwf")});
    ASSERT_EQ(a.wfwsOpen, 1);
    EXPECT_EQ(a.wfs[1]->Title(), "one.pwf");
    a.NewWorkflow();
    EXPECT_EQ(a.wfs[2]->Title(), "untitled") << "loaded windows are not counted";
}

TEST_F(MainAppTest, OpeningAWorkflowReplacesOnlyASingleCleanUntitledWindow) {
    struct Case {
        const char* name;
        bool dirty;
        bool second;
        bool replaced;
    };
    // Only a lone, unchanged untitled window is replaced, leaving 1 window open. Otherwise the
    // count grows: 2 with a dirty untitled window, or 3 when a second window was opened first.
    for (const Case& c : {Case{"clean untitled alone", false, false, true}, Case{"untitled with changes", true, false, false},
                          Case{"two windows open", false, true, false}}) {
        SCOPED_TRACE(c.name);
        LightMainApp& a = Start();
        auto untitled = a.WindowAt(1);
        untitled->dataDirty = c.dirty;
        if (c.second) a.NewWorkflow();
        a.OpenWorkflow(WorkflowFile("flow.pwf"));
        EXPECT_EQ(untitled->IsClosed(), c.replaced);
        EXPECT_EQ(a.wfwsOpen, c.replaced ? 1 : (c.second ? 3 : 2));
        if (c.replaced) {
            // The loaded window takes index 1, which the replaced untitled window had.
            EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"flow.pwf|1"})) << "the loaded window moves up";
        }
        app.reset();
        // Closes windows left by this case, so the next Start begins with none.
        fw::WindowRegistry::CloseAll();
    }
}

TEST_F(MainAppTest, AfterAReplacementTheLoadedWindowIsNotReplacedInTurn) {
    LightMainApp& a = Start();
    a.OpenWorkflow(WorkflowFile("first.pwf"));
    // The first load replaced the untitled window; the second window is not untitled, so it sits
    // beside the first at index 2.
    a.OpenWorkflow(WorkflowFile("second.pwf"));
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"first.pwf|1", "second.pwf|2"}));
}

TEST_F(MainAppTest, AFileThatDoesNotLoadLeavesNothingNewAndKeepsUntitled) {
    LightMainApp& a = Start();
    const int windowsBefore = fw::WindowCount();
    // A file that is not a workflow file, so loading it fails.
    scratch.WriteFile("docs/paper.pdf", "%PDF-1.4");
    a.OpenWorkflow(Item("docs/paper.pdf"));
    EXPECT_EQ(fw::WindowCount(), windowsBefore);
    EXPECT_FALSE(a.wfs[1]->IsClosed());
    // No entry is added to wfs, and the untitled window stays open.
    EXPECT_EQ(a.wfs.size(), 2u);
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"untitled|1"}));
}

TEST_F(MainAppTest, DocumentsThatOpenNoWindowAreReportedWithTheReason) {
    scratch.WriteFile("docs/paper.pdf", "%PDF-1.4");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"docs/missing.pwf", std::strerror(ENOENT)},  // the system's words, in the user's language
        {"docs", "it is a folder"},
        {"docs/paper.pdf", "it was not read as a workflow file"},
    };
    std::vector<fw::Ref<fw::FolderItem>> documents;
    std::vector<fw::String> expected;
    for (const Case& c : cases) {
        documents.push_back(Item(c.name));
        // Each report is the full POSIX path, ": ", then the reason.
        expected.push_back(fw::String(scratch.PathOf(c.name)) + ": " + c.reason);
    }
    // In Quit mode, opening none of the documents leaves no window, so the app quits once the
    // session is idle.
    app = std::make_unique<LightMainApp>(MainApp::WhenLastWindowCloses::Quit);
    app->Start(documents);
    EXPECT_EQ(app->documentsNotOpened, expected);
    EXPECT_TRUE(app->OpenedNoneOfItsDocuments());
    EXPECT_EQ(app->wfs.size(), 1u) << "not even an untitled window";
    session.RunUntilIdle();
    EXPECT_TRUE(app->IsQuitting());
}

TEST_F(MainAppTest, OneDocumentThatOpensIsEnough) {
    // One failure beside one success: the app does not count as having opened none, and the loaded
    // window takes index 1.
    LightMainApp& a = Start({Item("docs/missing.pwf"), WorkflowFile("mine.pwf")});
    EXPECT_EQ(a.documentsNotOpened.size(), 1u);
    EXPECT_FALSE(a.OpenedNoneOfItsDocuments());
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"mine.pwf|1"}));
}

TEST_F(MainAppTest, NoDocumentsIsNoFailure) {
    LightMainApp& a = Start();
    EXPECT_TRUE(a.documentsNotOpened.empty());
    EXPECT_FALSE(a.OpenedNoneOfItsDocuments());
}

TEST_F(MainAppTest, TheDesktopProgramQuitsOnceItsLastWorkflowWindowHasClosed) {
    // Start gives an untitled window at index 1 and NewWorkflow gives one at index 2. Closing the
    // first leaves one window, so the app only quits after the second closes, and quitting writes
    // the preferences.
    app = std::make_unique<LightMainApp>(MainApp::WhenLastWindowCloses::Quit);
    app->Start({});
    app->NewWorkflow();
    app->wfs[1]->Close();
    session.RunUntilIdle();
    EXPECT_FALSE(app->IsQuitting()) << "one window is still open";
    app->wfs[2]->Close();
    session.RunUntilIdle();
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_TRUE(fs::exists(scratch.PathOf("config/Quillark Prefs")));
}

}  // namespace
}  // namespace quillark::test
