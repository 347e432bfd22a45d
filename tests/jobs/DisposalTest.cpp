// Where the output goes and what becomes of the input: the disposal table for manual, folder and
// watched runs, free ".done"/".err" names, the folder-name conflict, refused destinations, and
// writes that fail without touching the input.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/ui/WindowRegistry.h"
#include "support/FileSizeLimit.h"
#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class DisposalTest : public JobTest {
protected:
    enum class Run { Manual, Folder, Watched, WatchedFolder };
    void SetRun(Run run) {
        window->sourcePath = (run == Run::Watched || run == Run::WatchedFolder) ? ColonFolder(scratch.PathOf("in")) : "";
        window->singlePass = run == Run::Folder || run == Run::WatchedFolder;
    }
};

TEST_F(DisposalTest, TheInputIsDisposedOfByResultSettingAndKindOfRun) {
    const std::string longName = "A-forty-character-long-input-file-na.pdf";
    ASSERT_EQ(longName.size(), 40u);
    const struct {
        const char* name;
        std::string input;
        Run run;
        const char* afterproc;
        const char* afterfldr;
        bool fail;  // an expression error stops the job
        std::string in;
        const char* moved;
        const char* log;
    } cases[] = {
        {"nothing, manual", "a.pdf", Run::Manual, "Do nothing with input file", "", false, "a.pdf", "", ""},
        {"nothing, watched", "a.pdf", Run::Watched, "Do nothing with input file", "", false, "a.pdf.done", "", ""},
        {"nothing, watched folder walk", "a.pdf", Run::WatchedFolder, "Do nothing with input file", "", false, "a.pdf", "", ""},
        {"long name, watched", longName, Run::Watched, "Do nothing with input file", "", false,
         longName.substr(0, 26) + ".done", "", ""},
        {"long name, failed, watched", longName, Run::Watched, "Do nothing with input file", "", true,
         longName.substr(0, 27) + ".err", "", ""},
        {"failed, manual", "a.pdf", Run::Manual, "Delete input file", "", true, "a.pdf", "", ""},
        {"failed, watched folder walk", "a.pdf", Run::WatchedFolder, "Delete input file", "", true, "a.pdf", "", ""},
        {"delete", "a.pdf", Run::Manual, "delete input file", "", false, "", "", ""},
        {"rename, default, manual", "a.pdf", Run::Manual, "Rename input file", "", false, "a.pdf.done", "", ""},
        {"rename, default, folder walk", "a.pdf", Run::Folder, "Rename input file", "", false, "a.pdf", "", ""},
        {"rename by pattern, folder walk", "a.pdf", Run::Folder, "Rename input file", "$f:old", false, "a-old", "", ""},
        {"move", "a.pdf", Run::Manual, "Move input file", "", false, "", "a.pdf", ""},
        {"move to a removed folder, watched", "a.pdf", Run::Watched, "Move input file", "gone", false, "a.pdf.err", "",
         "a.pdf: could not move; specified destination invalid. File has been renamed at the source.\n"},
        {"move to a removed folder, manual", "a.pdf", Run::Manual, "Move input file", "gone", false, "a.pdf", "",
         "a.pdf: could not move; specified destination invalid. File has been renamed at the source.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::remove_all(scratch.PathOf("moved"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("moved"));
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<JobWindow>();
        UseOutputFolder();
        SetRun(c.run);
        window->Set("afterproc", c.afterproc);
        window->Set("afterfldr", c.afterfldr);
        window->inputDisposition = ColonFolder(scratch.PathOf(std::string(c.afterfldr) == "gone" ? "gone" : "moved"));
        if (c.fail) window->Set("cbox", "=Len(");
        RunJob(WriteInput(c.input, TestPdf::Simple()));
        EXPECT_EQ(Listing("in"), c.in);
        EXPECT_EQ(Listing("moved"), c.moved);
        EXPECT_EQ(Listing("out"), c.fail ? "" : c.input);
        if (!c.fail) {
            EXPECT_EQ(Log(), c.log);
        }
    }
}

TEST_F(DisposalTest, RenamesAndMovesNeverReplaceAFile) {
    UseOutputFolder();
    SetRun(Run::Watched);
    scratch.WriteFile("in/a.pdf.done", "older");
    scratch.WriteFile("in/a.pdf 2.done", "older");
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(Listing("in"), "a.pdf 2.done a.pdf 3.done a.pdf.done");
    EXPECT_EQ(scratch.ReadFile("in/a.pdf.done"), "older");

    std::filesystem::remove_all(scratch.PathOf("out"));
    std::filesystem::create_directories(scratch.PathOf("out"));
    SetRun(Run::Manual);
    window->Set("afterproc", "Rename input file");
    window->Set("afterfldr", "taken.pdf");
    scratch.WriteFile("in/taken.pdf", "older");
    RunJob(WriteInput("b.pdf", TestPdf::Simple()));
    EXPECT_EQ(scratch.ReadFile("in/taken.pdf"), "older");
    EXPECT_EQ(scratch.ReadFile("in/b.pdf"), TestPdf::Simple());

    std::filesystem::create_directories(scratch.PathOf("moved"));
    scratch.WriteFile("moved/c.pdf", "older");
    window->Set("afterproc", "Move input file");
    window->inputDisposition = ColonFolder(scratch.PathOf("moved"));
    RunJob(WriteInput("c.pdf", TestPdf::Simple()));
    EXPECT_EQ(scratch.ReadFile("moved/c.pdf"), "older");
    EXPECT_EQ(scratch.ReadFile("in/c.pdf"), TestPdf::Simple());
    EXPECT_EQ(Log(), "b.pdf: could not rename the input to 'taken.pdf': a file of that name exists; the input was left as it was.\n"
                     "c.pdf: could not move: a file of that name exists in " + ColonFolder(scratch.PathOf("moved")) +
                         "; the input was left as it was.\n");
}

TEST_F(DisposalTest, RefusedDestinationsLeaveTheInputsContent) {
    // The input is known as the same file by any path: through a link to its folder too.
    std::filesystem::create_directory_symlink("in", scratch.PathOf("in-link"));
    const struct {
        const char* name;
        const char* outputname;
        const char* destination;  // the destination folder
        const char* log;
    } cases[] = {
        {"output is the input", "$F", "in", "a.pdf: the output file would replace the input file; nothing was written.\n"},
        {"output is the input through a linked folder", "$F", "in-link",
         "a.pdf: the output file would replace the input file; nothing was written.\n"},
        {"output name is a dot", "=\".\"", "out", "a.pdf: the output name \".\" is not a file name; nothing was written.\n"},
        {"output name from an empty title", "$vtitle", "out",
         "a.pdf: the output name \"\" is not a file name; nothing was written.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<JobWindow>();
        window->destPath = ColonFolder(scratch.PathOf(c.destination));
        window->Set("outputname", c.outputname);
        window->Set("afterproc", "Delete input file");
        SetRun(Run::Watched);
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        // A failed job: watched runs mark the input, so it is not taken again at the next poll.
        EXPECT_EQ(Listing("in"), "a.pdf.err");
        EXPECT_EQ(scratch.ReadFile("in/a.pdf.err"), TestPdf::Simple());
        EXPECT_EQ(Listing("out"), "");
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(DisposalTest, ASaveDialogSuggestsTheOutputNameAndMayBeCancelled) {
    window->Set("afterproc", "Delete input file");
    session.User().AnswerFileDialog("Save PDF", nullptr);
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(Log(), "No destination file specified.\n");
    EXPECT_EQ(Listing("in"), "a.pdf");
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));

    session.User().AnswerFileDialog("Save PDF", fw::FolderItem::FromPosixPath(OutPath("chosen.pdf")));
    RunJob(InPath("a.pdf"));
    EXPECT_EQ(Listing("out"), "chosen.pdf");
    EXPECT_EQ(Listing("in"), "");
    ExpectQpdfCheckPasses(OutPath("chosen.pdf"));
}

TEST_F(DisposalTest, MirroredSubfoldersAndTheFolderNameConflict) {
    const struct {
        const char* name;
        const char* answer;  // "" when there is no conflict
        const char* outListing;
        bool written;
        bool stopped;
    } cases[] = {
        {"created", "", "x", true, false},
        {"replace", "Replace", "x", true, false},
        {"skip", "Skip", "x", false, false},
        {"stop", "Stop", "x", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        if (c.answer[0] != '\0') {
            scratch.WriteFile("out/x", "a file");
            session.User().AnswerModal("Folder Name Conflict", c.answer);
        }
        auto job = MakeJob(WriteInput("a.pdf", TestPdf::Simple()));
        job->subFolder = "x:y:";
        job->DoRun();
        EXPECT_EQ(Listing("out"), c.outListing);
        EXPECT_EQ(std::filesystem::exists(OutPath("x/y/a.pdf")), c.written);
        EXPECT_EQ(std::filesystem::is_directory(OutPath("x")), c.written);
        EXPECT_EQ(window->stopFlag, c.stopped);
        EXPECT_EQ(Listing("in"), "a.pdf");
    }
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
}

TEST_F(DisposalTest, AWriteThatFailsDeletesRenamesAndMovesNothing) {
    for (const char* afterproc : {"Delete input file", "Move input file", "Rename input file"}) {
        for (bool fullDisk : {true, false}) {
            SCOPED_TRACE(std::string(afterproc) + (fullDisk ? ", full disk" : ", read-only destination"));
            std::filesystem::remove_all(scratch.PathOf("in"));
            std::filesystem::create_directories(scratch.PathOf("in"));
            std::filesystem::create_directories(scratch.PathOf("moved"));
            scratch.WriteFile("log.txt", "");
            window = fw::Window::Create<JobWindow>();
            // /proc takes no new files, not even from root.
            window->destPath = fullDisk ? ColonFolder(scratch.PathOf("out")) : ColonFolder("/proc");
            window->Set("afterproc", afterproc);
            window->Set("afterfldr", "$f.old");
            window->inputDisposition = ColonFolder(scratch.PathOf("moved"));
            window->sourcePath = ColonFolder(scratch.PathOf("in"));
            window->Set("mbox", "0 0 612 792");  // the output is larger than the limit below
            const std::string input = WriteInput("a.pdf", TestPdf::Simple(40));
            {
                std::unique_ptr<FileSizeLimit> limit;
                if (fullDisk) limit = std::make_unique<FileSizeLimit>(2000);
                RunJob(input);
            }
            // A failed job in a watched run marks the input; its content stays.
            EXPECT_EQ(Listing("in"), "a.pdf.err");
            EXPECT_EQ(scratch.ReadFile("in/a.pdf.err"), TestPdf::Simple(40));
            EXPECT_EQ(Listing("moved"), "");
            EXPECT_EQ(Listing("out"), "");
            EXPECT_FALSE(std::filesystem::exists("/proc/a.pdf"));
            ASSERT_EQ(LogLines().size(), 1u);
            EXPECT_EQ(LogLines()[0].rfind("a.pdf: could not write the output file ", 0), 0u) << LogLines()[0];
        }
    }
}

}  // namespace
}  // namespace quillark::test
