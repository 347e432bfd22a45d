// The watched folder (which file is taken, the size check, ".done"/".err", inputs that cannot be
// disposed of) and folder runs (walk order, counters, stopping), with Process File...
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/SpecialFolder.h"
#include "framework/runtime/Timer.h"
#include "framework/ui/ControlView.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

using test::WorkflowRunTest;

// Adds nothing to WorkflowRunTest; it only groups the watch tests under one name.
class WatchTest : public WorkflowRunTest {};

TEST_F(WatchTest, CandidatesAreNamedOrTypedPDFPlainFiles) {
    struct Case {
        const char* name;
        bool folder;
        bool candidate;
        const char* macType = nullptr;
    };
    const std::vector<Case> cases = {
        {"a.pdf", false, true},      {"B.PDF", false, true},   {"c.Pdf", false, true},
        {"a.pdf.done", false, false}, {"a.err", false, false}, {"a.DONE", false, false},
        {"undone", false, false},    {"notes.txt", false, false},
        {"x.pdf", true, false},  // a folder is never an input
        {"pdf", false, false},       {"\xC3\xA9.pdf", false, true},
        {"scan", false, true, "pdf "},  // the type alone, in any case
        {"scan.err", false, false, "PDF "},  // the ending rules out even a PDF's type
    };
    WatchFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, so the scan sees exactly one entry.
        std::filesystem::remove_all(scratch.PathOf("watch"));
        std::filesystem::create_directories(scratch.PathOf("watch"));
        if (c.folder) std::filesystem::create_directories(scratch.PathOf(std::string("watch/") + c.name));
        else scratch.WriteFile(std::string("watch/") + c.name, "%PDF-1.4");
        if (c.macType && !Item(std::string("watch/") + c.name)->SetMacType(c.macType)) continue;  // no codes here
        WorkflowWindow::WatchLook look;
        // look.seen counts what the scan accepted as a candidate even before that candidate
        // settles, so one scan per case is enough here. look.ready, used in the next test, needs
        // the settle period.
        window->ScanWatchFolder(Item("watch"), "", look);
        EXPECT_EQ(look.seen.size(), c.candidate ? 1u : 0u);
    }
}

TEST_F(WatchTest, TheScanMeetsCandidatesDepthFirstAndFollowsNoLinkToAFolder) {
    WritePdf("watch/A/x.pdf");
    WritePdf("watch/b.pdf");
    WritePdf("elsewhere/y.pdf");
    // The link is named so that it sorts ahead of A and b. Its y.pdf never shows in any scan, at
    // any point of the walk.
    std::filesystem::create_directory_symlink(scratch.PathOf("elsewhere"), scratch.PathOf("watch/0link"));
    WatchFolder();
    const auto scan = [&] {
        WorkflowWindow::WatchLook look;
        window->ScanWatchFolder(Item("watch"), "", look);
        std::string names;
        // subfolderPath holds the levels below the watched folder, each followed by ':', as
        // A:x.pdf shows; it is empty for a file at the top.
        for (const auto& file : look.ready) names += (names.empty() ? "" : " ") + file.subfolderPath + file.item->Name();
        return names;
    };
    EXPECT_EQ(scan(), "") << "first seen: not settled yet";
    // Advancing the clock by exactly the settle period is enough for a file first seen at the
    // previous scan to count as ready.
    session.AdvanceClock(std::chrono::microseconds(WatchReadiness::kSettleMicroseconds));
    EXPECT_EQ(scan(), "b.pdf") << "subfolders are not searched unticked";
    // Turning on recursion alone takes nothing new: x.pdf is only now first seen, and it needs its
    // own settle period.
    Configure({{"recursefldr", "1"}});
    EXPECT_EQ(scan(), "b.pdf") << "x.pdf first seen now";
    session.AdvanceClock(std::chrono::microseconds(WatchReadiness::kSettleMicroseconds));
    EXPECT_EQ(scan(), "A:x.pdf b.pdf");
}

TEST_F(WatchTest, AWatchedFileIsProcessedAndGetsDoneOrErrAndTheWatchGoesOn) {
    WatchFolder();
    window->BevelButton2_Action();
    // Mode 2 is watching. The timer's repeating mode is what keeps the polls coming.
    ASSERT_EQ(window->currunmode, 2);
    ASSERT_EQ(window->Timer1->Mode(), fw::Timer::ModeMultiple);
    WritePdf("watch/a.pdf", 2);
    // One Tick is enough for a file written before it to be taken and processed.
    Tick();
    EXPECT_TRUE(Exists("out/a.pdf"));
    EXPECT_TRUE(Exists("watch/a.pdf.done"));
    EXPECT_EQ(window->currunmode, 2) << "back to watching";
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeMultiple);
    EXPECT_EQ(window->curDocCount, 1);
    EXPECT_EQ(window->overallDocCount, 1);

    // Not a PDF: the job fails and marks it.
    scratch.WriteFile("watch/b.pdf", "no PDF at all");
    // A failed job still counts a document: curDocCount goes from 1 to 2.
    Tick();
    EXPECT_TRUE(Exists("watch/b.pdf.err"));
    EXPECT_EQ(window->curDocCount, 2);
    // Nothing left to take.
    Tick();
    Tick();
    EXPECT_EQ(window->curDocCount, 2);
}

// A copy that pauses looks cut short: it stays under its name, to be tried again, until it has
// stood still for ten seconds; only then is it marked failed.
TEST_F(WatchTest, AnInputCutShortIsLeftUnderItsNameUntilItHasStoodStillForTenSeconds) {
    const std::string whole = test::TestPdf::Simple(2);
    // Each call reopens the file in append mode, so every piece lands after what is already there,
    // like a copy that arrives in parts.
    const auto append = [&](std::size_t from, std::size_t count) {
        std::ofstream more(scratch.PathOf("watch/a.pdf"), std::ios::binary | std::ios::app);
        more << whole.substr(from, count);
    };
    // Each case empties the folders and the log and makes a new window, so the counts and log
    // lines belong to that case alone.
    for (bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "completed after pauses" : "never completed");
        EmptyFolders({"watch", "out"});
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        // The file was written before the watch began and stands still for eight polls, which is
        // fewer than ten, so it is only retried and never marked.
        scratch.WriteFile("watch/a.pdf", whole.substr(0, 3));  // a header not yet whole
        window->BevelButton2_Action();
        for (int i = 0; i < 8; ++i) Tick();
        EXPECT_EQ(Listing("watch"), "a.pdf");
        append(3, 200);
        // The append restarts the ten seconds, and nine polls still fall short of them.
        for (int i = 0; i < 9; ++i) Tick();
        EXPECT_EQ(Listing("watch"), "a.pdf") << "nine seconds since it last changed";
        EXPECT_EQ(Listing("out"), "");
        if (completed) append(203, std::string::npos);
        // Without the last part, the file has stood still for thirteen polls since the append and
        // is marked failed. With it, the whole PDF opens and is processed.
        for (int i = 0; i < 4; ++i) Tick();
        EXPECT_EQ(Listing("watch"), completed ? "a.pdf.done" : "a.pdf.err");
        EXPECT_EQ(Listing("out"), completed ? "a.pdf" : "");
        EXPECT_EQ(window->curDocCount, 1) << "the tries that left it count no document";
        EXPECT_EQ(window->currunmode, 2);
        const std::vector<std::string> log = LogLines();
        EXPECT_EQ(log.size(), completed ? 0u : 1u) << "nothing said while it was waited for";
        if (!completed && !log.empty()) {
            // rfind with position 0 matches only at the start, so this checks that the line begins
            // with the file's name.
            EXPECT_EQ(log[0].rfind("a.pdf: could not open", 0), 0u) << log[0];
        }
        window->BevelButton4_Action();
    }
}

TEST_F(WatchTest, APollDuringAJobTakesNothing) {
    WatchFolder();
    window->BevelButton2_Action();
    WritePdf("watch/a.pdf");
    window->processingJob = true;
    // Running until idle before the flag is cleared lets any work this poll queued finish while
    // the flag is still set. A job started late would therefore show up in out/ before the Tick
    // below.
    window->Timer1_Action();
    session.RunUntilIdle();
    window->processingJob = false;
    EXPECT_EQ(Listing("out"), "");
    Tick();
    EXPECT_EQ(Listing("out"), "a.pdf");
}

TEST_F(WatchTest, AnInputThatCannotBeDisposedOfIsSkippedWithOneLogLineUntilWatchingStartsAgain) {
    // Inputs deleted after processing, but the folder does not let them go.
    WatchFolder("Delete input file");
    WritePdf("watch/a.pdf");
    WritePdf("watch/b.pdf");
    std::filesystem::permissions(scratch.PathOf("watch"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // access with W_OK checks the actual rights. If writing is still allowed, the folder would let
    // the inputs go and the test would prove nothing.
    if (::access(scratch.PathOf("watch").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    window->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    std::filesystem::permissions(scratch.PathOf("watch"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // Eight polls met both inputs again, but each one ran once and was then skipped, with one log
    // line per input.
    EXPECT_EQ(window->curDocCount, 2) << "each input processed once, not at every poll";
    int skippedLines = 0;
    for (const std::string& line : LogLines())
        if (line.find("skipped while this folder is watched") != std::string::npos) ++skippedLines;
    EXPECT_EQ(skippedLines, 2);

    window->BevelButton4_Action();
    window->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();  // there when watching starts: taken once settled
    // curDocCount counts per watching run, so the 2 here covers only the tries of the new run.
    EXPECT_EQ(window->curDocCount, 2) << "a new watching run tries both again (and, now allowed, deletes them)";
    EXPECT_EQ(Listing("watch"), "");
}

// A job that fails by an exception, and a move whose name is taken in the move-to folder, both
// take the input out of the watch: it is processed once, in this run and after Stop and Run.
TEST_F(WatchTest, AnInputIsProcessedOnceWhenItsJobFailsByAnExceptionOrItsMoveNameIsTaken) {
    const struct {
        const char* name;
        const char* afterproc;
        const char* watchAfter;
        const char* movedAfter;
        const char* out;
    } cases[] = {
        {"the error dialog left unanswered", "Do nothing with input file", "a.pdf.err", "a.pdf", ""},
        {"a taken name in the move-to folder", "Move input file", "", "a 2.pdf a.pdf", "a.pdf"},
    };
    app.prefs->Set("scripterrors", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out", "moved"});
        scratch.WriteFile("log.txt", "");
        scratch.WriteFile("moved/a.pdf", "older");
        window = fw::Window::Create<WorkflowWindow>();
        // moved/ already holds an a.pdf containing older, so a move there cannot keep the input's
        // own name.
        window->inputDisposition = Colon(scratch.PathOf("moved"), true);
        WatchFolder(c.afterproc);
        // Nobody answers the error dialog: the scripted user raises an error inside the job.
        if (std::string(c.afterproc) != "Move input file") Configure({{"cbox", "=Nope(1)"}});
        WritePdf("watch/a.pdf");
        window->BevelButton2_Action();
        for (int i = 0; i < 4; ++i) Tick();
        EXPECT_EQ(window->curDocCount, 1);
        window->BevelButton4_Action();
        window->BevelButton2_Action();
        for (int i = 0; i < 4; ++i) Tick();
        EXPECT_EQ(window->curDocCount, 0) << "nothing taken again after Stop and Run";
        window->BevelButton4_Action();  // the next case's window watches alone
        EXPECT_EQ(Listing("watch"), c.watchAfter);
        EXPECT_EQ(Listing("moved"), c.movedAfter);
        // The file already in moved/ keeps its content, because the move took the name a 2.pdf
        // instead.
        EXPECT_EQ(scratch.ReadFile("moved/a.pdf"), "older");
        EXPECT_EQ(Listing("out"), c.out);
        // Every line names the input and none says it was skipped. These inputs leave the watch
        // because of how their jobs ended, not through the skip rule of the previous test.
        for (const std::string& line : LogLines()) {
            EXPECT_EQ(line.rfind("a.pdf: ", 0), 0u) << line;
            EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
        }
    }
}

TEST_F(WatchTest, ANewFileUnderAProcessedFilesNameIsTakenAgain) {
    WatchFolder("Delete input file");
    window->BevelButton2_Action();
    WritePdf("watch/scan.pdf");
    Tick();
    ASSERT_FALSE(Exists("watch/scan.pdf"));
    // Renaming the first output frees out/scan.pdf, so the check below finds the second job's own
    // output rather than a numbered name.
    std::filesystem::rename(scratch.PathOf("out/scan.pdf"), scratch.PathOf("out/first.pdf"));
    WritePdf("watch/scan.pdf", 2);  // the scanner's next page, under the same name
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_TRUE(Exists("out/scan.pdf"));
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
}

// Counts the lines that contain part anywhere. A line counts once, however often part appears in
// it.
int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    int count = 0;
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

TEST_F(WatchTest, OutputsWrittenIntoTheWatchedFolderAreNotTakenAsInputsUnlessChangedSince) {
    WatchFolder();
    OutputTo("watch");
    Configure({{"outputname", "$f-q.pdf"}});
    WritePdf("watch/a.pdf");
    window->BevelButton2_Action();
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "a-q.pdf a.pdf.done") << "the output went back in as an input";
    EXPECT_EQ(window->curDocCount, 1);
    // Six polls saw a-q.pdf, yet its refusal was logged only once.
    EXPECT_EQ(CountLines(LogLines(), "a-q.pdf: "), 1) << "one line, not one per poll";
    EXPECT_EQ(CountLines(LogLines(), "a-q.pdf: is an output of this workflow; it is not taken as an input."), 1);

    // The user writes over the output: it is no longer what this window wrote, and is taken.
    WritePdf("watch/a-q.pdf", 2);
    // Once it is written over, a-q.pdf no longer matches what this window wrote, so it is taken.
    // Its own output, a-q-q.pdf, belongs to this window again and is left alone.
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_TRUE(Exists("watch/a-q-q.pdf"));
    EXPECT_FALSE(Exists("watch/a-q-q-q.pdf"));
}

// An input the window renamed or moved where the watch sees it again is its own file, like its
// outputs, where it put it; moved on by the user, it is a file to take again.
TEST_F(WatchTest, AnInputRenamedOrMovedWithinTheWatchedFolderIsNotTakenAgain) {
    const struct {
        const char* name;
        const char* afterproc;
        const char* afterfldr;
        const char* disposed;  // where the input ends, in watch/
        const char* listing;   // watch/ once the user's copy of it was taken too
    } cases[] = {
        {"renamed", "Rename input file", "$f-seen.pdf", "a-seen.pdf", "Done again-seen.pdf"},
        {"moved into a subfolder", "Move input file", "", "Done/a.pdf", "Done Done/again.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out"});
        // Done exists in both cases, so the listings include it even when nothing is moved there.
        std::filesystem::create_directories(scratch.PathOf("watch/Done"));
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<WorkflowWindow>();
        window->inputDisposition = Colon(scratch.PathOf("watch/Done"), true);
        WatchFolder(c.afterproc);
        Configure({{"recursefldr", "1"}, {"afterfldr", c.afterfldr}, {"outputname", "$f-out.pdf"}});
        WritePdf("watch/a.pdf");
        window->BevelButton2_Action();
        for (int i = 0; i < 8; ++i) Tick();
        EXPECT_EQ(window->curDocCount, 1);
        EXPECT_TRUE(Exists(std::string("watch/") + c.disposed));
        EXPECT_EQ(Listing("out"), "a-out.pdf");
        // filename() drops Done/, so the message names the file alone, such as a.pdf for the moved
        // case.
        const std::string refused = std::filesystem::path(c.disposed).filename().string() +
                                    ": was renamed or moved by this workflow; it is not taken as an input again.";
        EXPECT_EQ(CountLines(LogLines(), refused), 1) << "said once, not at every poll";

        // The user puts it back under another name: a file to take.
        std::filesystem::rename(scratch.PathOf(std::string("watch/") + c.disposed), scratch.PathOf("watch/again.pdf"));
        for (int i = 0; i < 8; ++i) Tick();
        EXPECT_EQ(window->curDocCount, 2);
        EXPECT_EQ(Listing("watch"), c.listing);
        EXPECT_EQ(Listing("out"), "a-out.pdf again-out.pdf");
        window->BevelButton4_Action();
    }
}

// The window of a workflow file still knows its files after a restart: the destination may be
// the watched folder, and an input renamed there stays done.
TEST_F(WatchTest, AWorkflowsOwnFilesAreNotTakenAsInputsAfterARestart) {
    fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("state"));
    // The guard's destructor runs however the test ends, ASSERT failures included, so the
    // state-folder override never outlasts this test.
    struct ResetState {
        ~ResetState() { fw::SpecialFolder::ResetForTests(); }
    } resetState;
    std::filesystem::create_directories(scratch.PathOf("state"));
    WatchFolder("Rename input file");
    OutputTo("watch");
    Configure({{"outputname", "$f-out.pdf"}, {"afterfldr", "$f-seen.pdf"}});
    fw::Ref<fw::FolderItem> workflow = Item("flow.pwf");
    ASSERT_TRUE(window->SaveWorkflow(workflow));
    WritePdf("watch/q1.pdf");
    window->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    ASSERT_EQ(Listing("watch"), "q1-out.pdf q1-seen.pdf");
    window->BevelButton4_Action();
    // The flag is cleared so that the window holds no unsaved change when it closes.
    window->dataDirty = false;
    window->Close();

    // Running twice checks that the files stay refused after a session that itself took nothing.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        window = fw::Window::Create<WorkflowWindow>();
        ASSERT_TRUE(window->LoadWorkflow(workflow));
        window->BevelButton2_Action();
        for (int i = 0; i < 6; ++i) Tick();
        EXPECT_EQ(Listing("watch"), "q1-out.pdf q1-seen.pdf") << "an earlier session's file was taken as an input";
        EXPECT_EQ(window->curDocCount, 0);
        window->BevelButton4_Action();
        window->dataDirty = false;
        window->Close();
    }
    // Another workflow has files of its own: these are inputs to it.
    window = fw::Window::Create<WorkflowWindow>();
    WatchFolder("Rename input file");
    OutputTo("out");
    Configure({{"afterfldr", "$f.done"}});
    window->BevelButton2_Action();
    for (int i = 0; i < 6; ++i) Tick();
    // Both of the earlier workflow's files, its output and its renamed input, are taken by this
    // window.
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_EQ(Listing("out"), "q1-out.pdf q1-seen.pdf");
}

TEST_F(WatchTest, AnOutputOfThisWatchingSessionIsNotReplacedByALaterInputOfTheSameName) {
    WatchFolder();
    Configure({{"outputname", "$F"}});
    scratch.WriteFile("out/a.pdf", "from before watching");
    window->BevelButton2_Action();
    for (const char* expected : {"a.pdf", "a 2.pdf", "a 3.pdf"}) {
        SCOPED_TRACE(expected);
        // Removing the last round's .done means that renaming the new a.pdf after processing does
        // not meet that file.
        std::filesystem::remove(scratch.PathOf("watch/a.pdf.done"));
        WritePdf("watch/a.pdf");
        Tick();
        Tick();
        EXPECT_TRUE(Exists(std::string("out/") + expected));
    }
    EXPECT_NE(scratch.ReadFile("out/a.pdf"), "from before watching") << "a file from before the run is replaced";
    // Two lines start with a.pdf, one for each numbered output, and only one of them names a
    // 3.pdf.
    EXPECT_EQ(CountLines(LogLines(), "a.pdf: "), 2);
    EXPECT_EQ(CountLines(LogLines(), "a 3.pdf"), 1);

    // A new session may replace what the last one wrote.
    window->BevelButton4_Action();
    window->BevelButton2_Action();
    std::filesystem::remove(scratch.PathOf("watch/a.pdf.done"));
    WritePdf("watch/a.pdf");
    Tick();
    Tick();
    // The new session's output reuses a.pdf, the name the last session wrote first, so no a 4.pdf
    // appears.
    EXPECT_EQ(Listing("out"), "a 2.pdf a 3.pdf a.pdf");
}

// A file name with a quote breaks an expression that puts the name in quotes. Unasked, the error
// fails that job alone: its input gets ".err", the log names the file, the setting and the error,
// and the watch takes the next file. A user who answers Stop to the error stops the watch.
TEST_F(WatchTest, AFailedExpressionFailsItsOwnJobAndTheWatchGoesOnUnlessTheUserStopsIt) {
    // For c.pdf the expression gives Left("c", 3) & ".pdf", which is c.pdf. For a"b.pdf, the quote
    // in the name closes the string after a, and b follows outside it.
    const std::string failed =
        "a\"b.pdf: error in \"Save as\" at column 8 (in the text of $f): Syntax error: expected ',' or ')', found "
        "the name 'b'; the job ";
    const struct {
        const char* name;
        bool asked;
        const char* watchAfter;
        const char* out;
        int mode;
        std::string log;
    } cases[] = {
        {"nobody asked", false, "a\"b.pdf.err c.pdf.done", "c.pdf", 2, failed + "failed, nothing was written."},
        {"the user answers Stop", true, "a\"b.pdf.err c.pdf", "", 1, failed + "was stopped, nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out"});
        scratch.WriteFile("log.txt", "");
        app.prefs->Set("scripterrors", c.asked);
        if (c.asked) session.User().AnswerModal("Error in Expression", "Stop");
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        Configure({{"outputname", "=Left(\"$f\", 3) & \".pdf\""}});
        WritePdf("watch/a\"b.pdf");
        WritePdf("watch/c.pdf");
        window->BevelButton2_Action();
        for (int i = 0; i < 6; ++i) Tick();
        EXPECT_EQ(Listing("watch"), c.watchAfter);
        EXPECT_EQ(Listing("out"), c.out);
        // Answering Stop leaves mode 1, the same mode a folder run returns to when its input type
        // is a watched folder. Unasked, the window keeps watching in mode 2.
        EXPECT_EQ(window->currunmode, c.mode);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
        window->BevelButton4_Action();  // the next case's window watches alone
    }
}

TEST_F(WatchTest, AnInputThatDoesNotOpenDoesNotStartANewWatchingSession) {
    WatchFolder();
    Configure({{"outputname", "$F"}});
    window->BevelButton2_Action();
    WritePdf("watch/a.pdf");
    Tick();
    Tick();
    scratch.WriteFile("watch/junk.pdf", "not a PDF");
    Tick();
    Tick();
    ASSERT_TRUE(Exists("watch/junk.pdf.err"));
    std::filesystem::remove(scratch.PathOf("watch/a.pdf.done"));
    // Had the failed junk.pdf started a new session, the new a.pdf could replace the first output,
    // and out/ would hold a.pdf alone.
    WritePdf("watch/a.pdf", 2);
    Tick();
    Tick();
    EXPECT_EQ(Listing("out"), "a 2.pdf a.pdf") << "the session's first output was written over";
}

TEST_F(WatchTest, AWatchedFolderThatGoesMissingIsLoggedOnceAndAgainWhenItIsBack) {
    WatchFolder();
    window->BevelButton2_Action();
    Tick();
    std::filesystem::rename(scratch.PathOf("watch"), scratch.PathOf("away"));
    for (int i = 0; i < 3; ++i) Tick();
    // The messages are built from the real path, so they match only the log lines for this folder.
    const std::string folder = "watch: the watched folder " + scratch.PathOf("watch");
    const std::string missing = folder + " is missing; watching resumes when it is back.";
    const std::string back = folder + " is back; watching resumes.";
    EXPECT_EQ(CountLines(LogLines(), missing), 1);
    EXPECT_EQ(CountLines(LogLines(), back), 0);
    EXPECT_EQ(window->currunmode, 2) << "still watching";

    std::filesystem::rename(scratch.PathOf("away"), scratch.PathOf("watch"));
    WritePdf("watch/a.pdf");  // before the watch is set again: it settles first
    for (int i = 0; i < 4; ++i) Tick();
    // The file was written before the watch was set again, so it settles first; four polls then
    // cover both the return and the processing.
    EXPECT_EQ(CountLines(LogLines(), back), 1);
    EXPECT_TRUE(Exists("out/a.pdf")) << "watching resumed";

    // Missing when watching starts: said once for the new session too.
    window->BevelButton4_Action();
    std::filesystem::remove_all(scratch.PathOf("watch"));
    window->BevelButton2_Action();
    Tick();
    Tick();
    EXPECT_EQ(CountLines(LogLines(), missing), 2);
}

class FolderRunTest : public WorkflowRunTest {
protected:
    FolderRunTest() {
        OutputTo("out");
        // With overallDocCount at 10 before a run, the first file of the run is named 1-11-a.pdf:
        // the run's own index, then the overall count, then the input name.
        Configure({{"outputtype", "Destination folder"}, {"outputname", "$i-$n-$F"}, {"recursefldr", "1"}});
    }
};

TEST_F(FolderRunTest, AFolderRunWalksDepthFirstInlineAndCountsItsDocuments) {
    WritePdf("in/a.pdf");
    WritePdf("in/b.pdf");
    WritePdf("in/sub/c.pdf");
    scratch.WriteFile("in/notes.txt", "x");
    window->overallDocCount = 10;
    session.User().AnswerFileDialog("Process Folder", Item("in"));
    EXPECT_TRUE(window->_FileProcessFolder_Action());
    // No job is left in the scheduler, so every job ran on the calling thread before the action
    // returned.
    EXPECT_EQ(scheduler.LiveCount(), 0u) << "every job ran inline";
    EXPECT_EQ(Listing("out"), "1-11-a.pdf 2-12-b.pdf 3-13-c.pdf");
    EXPECT_FALSE(window->singlePass);
    EXPECT_EQ(window->currunmode, 0);
    EXPECT_EQ(window->StaticText2->Text(), "Status: Stopped");
}

// Every text the status line shows, in order.
class StatusTexts : public fw::ControlView {
public:
    // Registers itself as the line's view at construction and unregisters in the destructor, so
    // the line never calls a recorder that no longer exists. The line must outlive the recorder.
    explicit StatusTexts(fw::StaticText& line) : line_(line) { line_.SetView(this); }
    ~StatusTexts() override { line_.SetView(nullptr); }
    // Only text changes are recorded, each one as the line's text at that moment.
    void ControlChanged(fw::ControlAspect aspect) override {
        if (aspect == fw::ControlAspect::Text) texts.push_back(line_.Text());
    }
    std::vector<std::string> texts;

private:
    fw::StaticText& line_;
};

TEST_F(FolderRunTest, TheStatusLineNamesTheFolderAndEachItemMetAsItWalks) {
    WritePdf("in/a.pdf");
    scratch.WriteFile("in/x:y.txt", "x");  // a ":" in a name shows as "/"
    std::filesystem::create_directories(scratch.PathOf("in/sub"));
    std::filesystem::create_directories(scratch.PathOf("in/z.pdf"));  // a folder, not an input
    Configure({{"recursefldr", "0"}});
    StatusTexts status(*window->StaticText2);
    window->ProcessFolders(Item("in"), "");

    const std::string folder = "Processing the folder 'in' on the disk 'Computer'";
    const auto file = [](const std::string& name) {
        return "Processing the file '" + name + "' in the folder 'in' on the disk 'Computer'";
    };
    // Leave out what the job shows between the walk's texts for a.pdf.
    std::vector<std::string> walk;
    for (std::size_t i = 0; i < status.texts.size(); ++i) {
        // Once the walk has named a.pdf, every text other than the folder's belongs to the job,
        // until the walk names the folder again.
        const bool jobsOwn = !walk.empty() && walk.back() == file("a.pdf") && status.texts[i] != folder;
        if (!jobsOwn) walk.push_back(status.texts[i]);
    }
    // With recursion off, sub and the folder named z.pdf are named but not entered, and the walk
    // names the folder again after each item.
    EXPECT_EQ(walk, (std::vector<std::string>{folder, file("a.pdf"), folder,
                                              "Processing the folder 'sub' on the disk 'Computer'", folder,
                                              file("x/y.txt"), folder,
                                              "Processing the folder 'z.pdf' on the disk 'Computer'", folder}));
    EXPECT_EQ(Listing("out"), "1-1-a.pdf");
}

TEST_F(FolderRunTest, MirroringPutsSubfolderOutputsInSubfolders) {
    WritePdf("in/a.pdf");
    WritePdf("in/sub/deeper/c.pdf");
    Configure({{"hierfldr", "1"}, {"outputname", "$F"}});
    window->ProcessFolders(Item("in"), "");
    // The listing shows sub and sub/deeper created in out/, mirroring where c.pdf sat below in/.
    EXPECT_EQ(Listing("out"), "a.pdf sub sub/deeper sub/deeper/c.pdf");
}

TEST_F(FolderRunTest, AStoppedJobEndsTheRunAndTheModeFollowsTheInputType) {
    for (bool watching : {false, true}) {
        SCOPED_TRACE(watching ? "watching folder" : "choosing manually");
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        WritePdf("in/a.pdf");
        WritePdf("in/b.pdf");
        if (watching) window->sourcePath = Colon(scratch.PathOf("watch"), true);
        Configure({{"inputtype", watching ? "Watching folder" : "Choosing manually"}, {"cbox", "=Nope(1)"}});
        // The first job is asked to stop: Escape in its window while it asks about the expression.
        app.prefs->Set("scripterrors", true);
        // Escape is typed while the error question is open, so the press is waiting when Ignore
        // lets the job go on. The job's own stop check then asks Stop Job?, which is answered Stop
        // below.
        session.User().AnswerModal("Error in Expression", [&](fw::Window& question) {
            fw::ScriptedUser::TypeKeys(*window, "\x1b");
            fw::ScriptedUser::Press(question, "Ignore");
        });
        session.User().AnswerModal("Stop Job?", "Stop");
        session.User().AnswerFileDialog("Process Folder", Item("in"));
        window->_FileProcessFolder_Action();
        EXPECT_EQ(Listing("out"), "") << "no job after the stopped one";
        EXPECT_FALSE(window->singlePass);
        // Mode 1 follows the watched-folder input type, and mode 0 follows choosing manually.
        EXPECT_EQ(window->currunmode, watching ? 1 : 0);
    }
}

TEST_F(FolderRunTest, AnEmptyFolderStartsNoJobAndACancelledDialogChangesNothing) {
    std::filesystem::create_directories(scratch.PathOf("empty"));
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    Configure({{"inputtype", "Watching folder"}});
    session.User().AnswerFileDialog("Process Folder", Item("empty"));
    window->_FileProcessFolder_Action();
    // An empty folder starts no job, and the window returns to the mode its input type gives.
    EXPECT_EQ(window->currunmode, 1);
    EXPECT_EQ(window->StaticText2->Text(), "Status: Ready");

    window->SetRunMode(0);
    session.User().AnswerFileDialog("Process Folder", nullptr);
    EXPECT_TRUE(window->_FileProcessFolder_Action());
    EXPECT_EQ(window->currunmode, 0);
}

TEST_F(FolderRunTest, ProcessFileTakesPDFsByNameOrTypeOnly) {
    // With threads off, the job runs inline, so the counts are final as soon as the action
    // returns.
    app.prefs->Set("newusethreads", false);
    WritePdf("in/report.pdf");
    scratch.WriteFile("in/notes.txt", "x");
    session.User().AnswerFileDialog("Process File", Item("in/notes.txt"));
    // notes.txt is not taken, yet the action still clears the stop flag set here by hand.
    window->stopFlag = true;
    EXPECT_TRUE(window->_FileProcessFile_Action());
    EXPECT_EQ(window->overallDocCount, 0);
    EXPECT_FALSE(window->stopFlag);
    session.User().AnswerFileDialog("Process File", Item("in/report.pdf"));
    EXPECT_TRUE(window->_FileProcessFile_Action());
    EXPECT_EQ(window->overallDocCount, 1);
    EXPECT_EQ(window->curDocCount, 1);
    EXPECT_EQ(Listing("out"), "1-1-report.pdf");
    session.User().AnswerFileDialog("Process File", nullptr);
    EXPECT_TRUE(window->_FileProcessFile_Action());
    EXPECT_EQ(window->overallDocCount, 1);
}

TEST_F(FolderRunTest, ADestinationInsideTheWalkedTreeIsNotWalkedAsInput) {
    WritePdf("in/a.pdf");
    std::filesystem::create_directories(scratch.PathOf("in/out"));
    OutputTo("in/out");
    Configure({{"hierfldr", "1"}, {"outputname", "$F"}});
    window->ProcessFolders(Item("in"), "");
    EXPECT_EQ(Listing("in"), "a.pdf out out/a.pdf");
    // The output written into in/out is not met as an input: one document and one log line.
    EXPECT_EQ(window->curDocCount, 1);
    EXPECT_EQ(CountLines(LogLines(), "a.pdf: "), 1);
}

TEST_F(FolderRunTest, AFailedExpressionFailsItsOwnJobAndTheRunGoesOnWithTheNextFile) {
    WritePdf("in/a\"b.pdf");
    WritePdf("in/c.pdf");
    Configure({{"outputname", "=Left(\"$f\", 3) & \".pdf\""}});
    window->ProcessFolders(Item("in"), "");
    EXPECT_EQ(Listing("out"), "c.pdf");
    EXPECT_EQ(Listing("in"), "a\"b.pdf c.pdf") << "a folder run marks no input";
    EXPECT_FALSE(window->stopFlag);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "a\"b.pdf: error in \"Save as\" at column 8 (in the text of $f): Syntax error: expected "
                              "',' or ')', found the name 'b'; the job failed, nothing was written."});
}

TEST_F(FolderRunTest, InputsOfOneRunThatMapToOneOutputNameEachKeepTheirOutput) {
    WritePdf("in/x/same.pdf", 1);
    WritePdf("in/y/same.pdf", 2);
    scratch.WriteFile("out/same.pdf", "older output");   // from before the run: replaced
    scratch.WriteFile("out/same 2.pdf", "someone's own");  // another file: never replaced
    Configure({{"outputname", "$F"}});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        window->ProcessFolders(Item("in"), "");
        EXPECT_EQ(Listing("out"), "same 2.pdf same 3.pdf same.pdf") << "a rerun replaces its own earlier outputs";
        EXPECT_EQ(scratch.ReadFile("out/same 2.pdf"), "someone's own");
        // The page tree's /Count tells the two outputs apart, because x/same.pdf was written with
        // one page and y/same.pdf with two.
        EXPECT_NE(scratch.ReadFile("out/same.pdf").find("/Count 1"), std::string::npos) << "x/same.pdf's";
        EXPECT_NE(scratch.ReadFile("out/same 3.pdf").find("/Count 2"), std::string::npos) << "y/same.pdf's";
        // The log is not cleared between runs, so both counts equal the run number.
        EXPECT_EQ(CountLines(LogLines(), "same.pdf: "), run);
        EXPECT_EQ(CountLines(LogLines(), "same.pdf: an earlier output of this run is named \"same.pdf\"; this one is "
                                         "named \"same 3.pdf\"."),
                  run);
    }
    EXPECT_NE(scratch.ReadFile("out/same.pdf"), "older output");
}

}  // namespace
}  // namespace quillark
