// When the watched folder takes a file: only once its writer is done (the system's notice that it
// was closed, or the settle period otherwise, and no writer still holding it open), and every
// ready file at each poll, oldest first, one job after another.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/OpenForWriting.h"
#include "framework/headless/HeadlessFolderNotices.h"
#include "framework/runtime/Timer.h"
#include "support/OtherProcessHold.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

using Kind = fw::FolderWatch::NoticeKind;

class WatchTakesFilesTest : public test::WorkflowRunTest {
protected:
    // Writes a PDF whose time of writing is seconds after a fixed time, as a copy that keeps times
    // does: set before the file is closed, since setting it alone reads as a write.
    void WritePdfWritten(const std::string& relative, int seconds) const {
        std::ofstream out(scratch.PathOf(relative), std::ios::binary);
        out << test::TestPdf::Simple(1) << std::flush;
        std::filesystem::last_write_time(scratch.PathOf(relative), timeBase_ + std::chrono::seconds(seconds));
    }

private:
    const std::filesystem::file_time_type timeBase_ =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
};

// A copy that pauses right after a complete revision (its first %%EOF) has a length that stands
// still, but its writer still has it open: taking it would lose the rest.
TEST_F(WatchTakesFilesTest, AFileItsWriterHoldsOpenIsNotTakenHoweverLongItStandsStill) {
    fw::HeadlessFolderNotices notices;
    WatchFolder("Delete input file");
    window->BevelButton2_Action();
    WritePdf("watch/a.pdf");
    notices.Post(Kind::Writing, scratch.PathOf("watch/a.pdf"));
    notices.SetHeldForWriting(scratch.PathOf("watch/a.pdf"), true);
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "a.pdf") << "taken while its writer still had it open";
    EXPECT_EQ(Listing("out"), "");
    EXPECT_EQ(window->curDocCount, 0);

    // Let go with no notice of a close (the system tells of none for some writers): it has stood
    // still long enough.
    notices.SetHeldForWriting(scratch.PathOf("watch/a.pdf"), false);
    Tick();
    EXPECT_EQ(Listing("watch"), "");
    EXPECT_EQ(Listing("out"), "a.pdf");

    // Written again after a close: not whole until it is closed again.
    WritePdf("watch/b.pdf");
    notices.Post(Kind::Closed, scratch.PathOf("watch/b.pdf"));
    notices.Post(Kind::Writing, scratch.PathOf("watch/b.pdf"));
    notices.SetHeldForWriting(scratch.PathOf("watch/b.pdf"), true);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "b.pdf");
    notices.SetHeldForWriting(scratch.PathOf("watch/b.pdf"), false);
    notices.Post(Kind::Closed, scratch.PathOf("watch/b.pdf"));
    Tick();
    EXPECT_EQ(Listing("out"), "a.pdf b.pdf");
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_TRUE(LogLines().empty());
}

// What the system says of a change with no close after it: a write. A file so changed last, by a
// writer that has let go, is taken once it has stood still for the settle period.
TEST_F(WatchTakesFilesTest, AFileChangedWithNoCloseAfterIsTakenOnceItStandsStill) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
    } cases[] = {
        {"its time set after its close",
         [](const std::string& path) {
             std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
         }},
        {"truncated by path",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << "\n% not part of it\n";
             std::filesystem::resize_file(path, test::TestPdf::Simple(1).size());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out"});
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        window->BevelButton2_Action();
        WritePdf("watch/a.pdf");
        c.change(scratch.PathOf("watch/a.pdf"));
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(Listing("out"), "") << "taken before it stood still for the settle period";
        Tick();
        EXPECT_EQ(Listing("out"), "a.pdf");
        EXPECT_EQ(Listing("watch"), "a.pdf.done");
        window->BevelButton4_Action();
    }
}

// A file there when the watch starts, or in a folder the system gives no notices for, whose writer
// holds it open and pauses: not taken until its writer lets go.
TEST_F(WatchTakesFilesTest, AFileWithoutNoticesIsNotTakenWhileItsWriterHoldsIt) {
    for (bool noticesAvailable : {true, false}) {
        SCOPED_TRACE(noticesAvailable ? "there when the watch starts" : "a folder without notices");
        EmptyFolders({"watch", "out"});
        fw::HeadlessFolderNotices notices;
        notices.SetAvailable(noticesAvailable);
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        WritePdf("watch/a.pdf");
        notices.SetHeldForWriting(scratch.PathOf("watch/a.pdf"), true);
        window->BevelButton2_Action();
        for (int i = 0; i < 6; ++i) Tick();
        EXPECT_EQ(Listing("watch"), "a.pdf") << "taken while its writer still had it open";
        notices.SetHeldForWriting(scratch.PathOf("watch/a.pdf"), false);
        Tick();
        EXPECT_EQ(Listing("out"), "a.pdf");
        EXPECT_EQ(Listing("watch"), "a.pdf.done");
        window->BevelButton4_Action();
    }
}

// Where the system tells nothing (files there before the watch began, a folder it gives no notices
// for, as a network mount), a file is taken once its length and time have stood still for the
// settle period, and not before; a change starts the period again.
TEST_F(WatchTakesFilesTest, AFileTheSystemSaysNothingAboutIsTakenAfterTheSettlePeriod) {
    const struct {
        const char* name;
        bool noticesAvailable;
        bool writtenBeforeTheWatch;
    } cases[] = {
        {"there when the watch starts", true, true},
        {"a folder without notices", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out"});
        fw::HeadlessFolderNotices notices;
        notices.SetAvailable(c.noticesAvailable);
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        if (c.writtenBeforeTheWatch) WritePdf("watch/a.pdf");
        window->BevelButton2_Action();
        if (!c.writtenBeforeTheWatch) WritePdf("watch/a.pdf");
        for (int i = 0; i < 2; ++i) Tick();
        scratch.WriteFile("watch/a.pdf", test::TestPdf::Simple(2));  // still arriving
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(Listing("out"), "") << "taken before it stood still for the settle period";
        Tick();
        EXPECT_EQ(Listing("out"), "a.pdf");
        EXPECT_EQ(Listing("watch"), "a.pdf.done");
        EXPECT_NE(scratch.ReadFile("out/a.pdf").find("/Count 2"), std::string::npos) << "the whole file's pages";
        window->BevelButton4_Action();
    }
}

TEST_F(WatchTakesFilesTest, EveryReadyFileIsTakenAtOnePollOldestFirst) {
    WatchFolder();
    Configure({{"outputname", "$i-$F"}, {"recursefldr", "1"}});
    std::filesystem::create_directories(scratch.PathOf("watch/sub"));
    window->BevelButton2_Action();
    const struct {
        const char* name;
        int written;
    } files[] = {{"c.pdf", 10}, {"a.pdf", 30}, {"sub/b.pdf", 20}, {"d.pdf", 20}, {"e.pdf", 5}};
    for (const auto& file : files) WritePdfWritten(std::string("watch/") + file.name, file.written);
    Tick();
    // Equal times go by path: ".../watch/d.pdf" before ".../watch/sub/b.pdf".
    EXPECT_EQ(Listing("out"), "1-e.pdf 2-c.pdf 3-d.pdf 4-b.pdf 5-a.pdf");
    EXPECT_EQ(Listing("watch"), "a.pdf.done c.pdf.done d.pdf.done e.pdf.done sub sub/b.pdf.done");
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
}

TEST_F(WatchTakesFilesTest, AFileStillBeingWrittenDoesNotHoldUpTheOthers) {
    WatchFolder();
    window->BevelButton2_Action();
    // A real writer that keeps its file open, ahead of the others by name and time.
    std::ofstream writer(scratch.PathOf("watch/a.pdf"), std::ios::binary);
    writer << test::TestPdf::Simple(1) << std::flush;
    // Where the system cannot tell that it is held (no leases here), time alone decides.
    if (fw::OpenForWriting::Ask(scratch.PathOf("watch/a.pdf")) == fw::OpenForWriting::Answer::CannotTell)
        GTEST_SKIP() << "the system cannot tell here whether a file is open for writing";
    WritePdf("watch/b.pdf");
    WritePdf("watch/c.pdf");
    Tick();
    EXPECT_EQ(Listing("out"), "b.pdf c.pdf");
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(Listing("out"), "b.pdf c.pdf") << "taken while its writer had it open";
    writer.close();
    Tick();
    EXPECT_EQ(Listing("out"), "a.pdf b.pdf c.pdf");
    EXPECT_EQ(Listing("watch"), "a.pdf.done b.pdf.done c.pdf.done");
}

// A file there when the watch starts, held open for writing by another program that never writes
// again. Where a lease sees every writer, it waits for that program, and says so once after a
// minute; where the file system is one whose leases do not (a network or FUSE folder: a client may
// refuse a lease only because it holds no delegation), none is asked for, and the settle period
// decides alone, whatever a lease would say.
TEST_F(WatchTakesFilesTest, AHeldFileWaitsForItsWriterOnlyWhereLeasesSeeEveryWriter) {
    using Type = fw::OpenForWriting::FileSystemType;
    const struct {
        const char* name;
        std::optional<Type> type;  // nothing: the scratch folder's own
    } cases[] = {
        {"a local folder", std::nullopt},
        {"an NFS folder", Type{0x6969}},
        {"an SMB folder", Type{0xFE534D42}},
        {"a FUSE folder", Type{0x65735546}},
    };
    struct TypeSaid {
        ~TypeSaid() { fw::OpenForWriting::SetTypeReader({}); }
    } typeSaid;
    std::string skipped;  // a case the file system cannot hold: said as the test's skip, after the others ran
    const std::string heldLine =
        "a.pdf: is still open for writing in another program after a minute; it is taken once that program closes it.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->BevelButton4_Action();  // the last case's window watches no more
        EmptyFolders({"watch", "out"});
        scratch.WriteFile("log.txt", "");
        fw::OpenForWriting::SetTypeReader(
            c.type ? fw::OpenForWriting::TypeReader([type = *c.type](const std::string&) { return type; })
                   : fw::OpenForWriting::TypeReader());
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        WritePdf("watch/a.pdf");
        const std::string path = scratch.PathOf("watch/a.pdf");
        if (!c.type && fw::OpenForWriting::Ask(path) == fw::OpenForWriting::Answer::CannotTell) {
            skipped = std::string(c.name) + ": no leases on the file system of " + scratch.Path();
            continue;
        }
        test::OtherProcessHold writer(path, test::OtherProcessHold::Hold::OpenForWriting);
        ASSERT_TRUE(writer.Holds());
        window->BevelButton2_Action();
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(Listing("out"), "") << "taken before it stood still for the settle period";
        Tick();
        if (c.type) {
            EXPECT_EQ(Listing("out"), "a.pdf");
            EXPECT_EQ(Listing("watch"), "a.pdf.done");
            EXPECT_EQ(LogLines(), std::vector<std::string>{});
            continue;
        }
        // The wait counts from the first look that met the file.
        for (int i = 0; i < 56; ++i) Tick();
        EXPECT_EQ(LogLines(), std::vector<std::string>{}) << "named before it waited a minute";
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(LogLines(), std::vector<std::string>{heldLine});
        for (int i = 0; i < 60; ++i) Tick();
        EXPECT_EQ(LogLines(), std::vector<std::string>{heldLine}) << "named more than once";
        EXPECT_EQ(Listing("out"), "");
        EXPECT_EQ(Listing("watch"), "a.pdf");
        writer.LetGo();
        Tick();
        EXPECT_EQ(Listing("out"), "a.pdf");
        EXPECT_EQ(Listing("watch"), "a.pdf.done");
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// Stop pressed during the second of three jobs of one poll: that job asks and stops, the third
// file is not taken, and the window is ready again.
TEST_F(WatchTakesFilesTest, StopDuringAPollEndsItAfterTheCurrentJob) {
    WatchFolder();
    Configure({{"cbox", "=Nope(1)"}});
    app.prefs->Set("scripterrors", true);
    session.User().AnswerModal("Error in Expression", "Ignore");
    session.User().AnswerModal("Error in Expression", [&](fw::Window& question) {
        window->BevelButton4_Action();
        fw::ScriptedUser::Press(question, "Ignore");
    });
    session.User().AnswerModal("Stop Job?", "Stop");
    window->BevelButton2_Action();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) WritePdf(std::string("watch/") + name);
    Tick();
    EXPECT_EQ(Listing("out"), "a.pdf");
    EXPECT_EQ(Listing("watch"), "a.pdf.done b.pdf.err c.pdf") << "a stopped job marks its input";
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeReady);
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
    Tick();
    EXPECT_EQ(Listing("watch"), "a.pdf.done b.pdf.err c.pdf") << "nothing taken once stopped";
}

}  // namespace
}  // namespace quillark
