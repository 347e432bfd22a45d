// Where the output goes and what becomes of the input: the disposal table for manual, folder and
// watched runs, free ".done"/".err" names, the folder-name conflict, refused destinations, and
// writes that fail without touching the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "framework/ui/WindowRegistry.h"
#include "support/FileSizeLimit.h"
#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// Fixture that lets each test pick one of four kinds of run before a job runs; the run kind is
// what decides whether an input is marked ".done"/".err", renamed, moved or left alone.
class DisposalTest : public JobTest {
protected:
    // Manual has no source folder and no single pass, Folder is a single pass without a source
    // folder, and Watched and WatchedFolder both have the scratch "in" folder as source, the
    // latter also as a single pass.
    enum class Run { Manual, Folder, Watched, WatchedFolder };
    // Must be called after a fresh window is made, since it sets fields on the current window;
    // only the two watched kinds get a source path, and an empty path leaves the run unwatched.
    void SetRun(Run run) {
        window->sourcePath = (run == Run::Watched || run == Run::WatchedFolder) ? ColonFolder(scratch.PathOf("in")) : "";
        window->singlePass = run == Run::Folder || run == Run::WatchedFolder;
    }
};

// Each row is checked against a cleared scratch tree, so the folder listings it expects hold only
// what that one job left.
TEST_F(DisposalTest, TheInputIsDisposedOfByResultSettingAndKindOfRun) {
    // Refused: the input is not a PDF at all, so opening it fails and the log gets the file-error
    // line.
    enum Input { Opens, Fails, Refused };  // Fails: an expression error stops the job
    // Names that the old 31-character limit cut, and names at this file system's limit on a
    // name (255 bytes).
    const std::string longName = "Annual report 2025 - final version.pdf";
    // 246 + 4 = 250 bytes, so adding ".done" gives exactly 255 and the name stays whole, while a
    // taken ".err" name must be cut (see the row that uses it).
    const std::string bytes250 = std::string(246, 'x') + ".pdf";
    // 250 'x' + ".pdf" = 254 bytes; a free name for it in a move is "x…x 2.pdf" with the stem cut
    // to 249 so that 249 + 6 = 255.
    const std::string bytes254 = std::string(250, 'x') + ".pdf";
    const std::string ja = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three three-byte characters
    const std::string multiByte = std::string(243, 'a') + ja;       // 252 bytes, no extension
    const std::string multiByteCut = std::string(243, 'a') + ja.substr(0, 6);  // the last character goes whole
    const std::string refusedLog =
        ": could not open because of a file error. The file may be locked or not a proper PDF file. "
        "Reason: it is not a PDF (no \"%PDF-\" header at its start).\n";
    // Kept once because several expected log lines quote the move destination in full.
    const std::string movedTo = scratch.PathOf("moved");
    // One row per disposal case: "in" and "moved" are the expected listings of those folders after
    // the job, names separated by spaces as Listing gives them, empty when the folder is empty.
    const struct {
        const char* name;
        std::string input;
        Input kind;
        Run run;
        const char* afterproc;
        const char* afterfldr;
        std::string taken;  // a file already there, below the scratch folder
        std::string in;
        std::string moved;
        std::string log;  // checked unless the job fails by its expression
    } cases[] = {
        {"nothing, manual", "a.pdf", Opens, Run::Manual, "Do nothing with input file", "", "", "a.pdf", "", ""},
        {"nothing, watched", "a.pdf", Opens, Run::Watched, "Do nothing with input file", "", "", "a.pdf.done", "", ""},
        {"nothing, watched folder walk", "a.pdf", Opens, Run::WatchedFolder, "Do nothing with input file", "", "",
         "a.pdf", "", ""},
        {"failed, manual", "a.pdf", Fails, Run::Manual, "Delete input file", "", "", "a.pdf", "", ""},
        {"failed, watched folder walk", "a.pdf", Fails, Run::WatchedFolder, "Delete input file", "", "", "a.pdf", "", ""},
        {"delete", "a.pdf", Opens, Run::Manual, "delete input file", "", "", "", "", ""},
        {"rename, default, manual", "a.pdf", Opens, Run::Manual, "Rename input file", "", "", "a.pdf.done", "", ""},
        {"rename, default, folder walk", "a.pdf", Opens, Run::Folder, "Rename input file", "", "", "a.pdf", "", ""},
        {"rename by pattern, folder walk", "a.pdf", Opens, Run::Folder, "Rename input file", "$f:old", "", "a-old", "", ""},
        {"move", "a.pdf", Opens, Run::Manual, "Move input file", "", "", "", "a.pdf", ""},
        {"move to a removed folder, watched", "a.pdf", Opens, Run::Watched, "Move input file", "gone", "", "a.pdf.err", "",
         "a.pdf: could not move; specified destination invalid. File has been renamed at the source.\n"},
        {"move to a removed folder, manual", "a.pdf", Opens, Run::Manual, "Move input file", "gone", "", "a.pdf", "",
         "a.pdf: could not move; specified destination invalid. The input was left as it was.\n"},
        {"move to a removed folder, watched folder walk", "a.pdf", Opens, Run::WatchedFolder, "Move input file", "gone",
         "", "a.pdf", "", "a.pdf: could not move; specified destination invalid. The input was left as it was.\n"},

        // A move whose name is taken takes a free one, and the input is not processed again.
        {"move, name taken", "dup.pdf", Opens, Run::Watched, "Move input file", "", "moved/dup.pdf", "",
         "dup 2.pdf dup.pdf", "dup.pdf: a file of that name exists in " + movedTo + "; the input was moved there as 'dup 2.pdf'.\n"},
        {"move, name without an extension taken", "dup", Opens, Run::Manual, "Move input file", "", "moved/dup", "", "dup dup 2",
         "dup: a file of that name exists in " + movedTo + "; the input was moved there as 'dup 2'.\n"},
        {"move, name taken at the limit", bytes254, Opens, Run::Manual, "Move input file", "", "moved/" + bytes254, "",
         std::string(249, 'x') + " 2.pdf " + bytes254,
         bytes254 + ": a file of that name exists in " + movedTo + "; the input was moved there as '" +
             std::string(249, 'x') + " 2.pdf'.\n"},
        // A move into the folder the input lies in leaves it there under its name.
        {"move into its own folder, manual", "a.pdf", Opens, Run::Manual, "Move input file", "in", "", "a.pdf", "",
         "a.pdf: the input already lies in " + scratch.PathOf("in") + "; it was left there.\n"},
        {"move into its own folder, watched", "a.pdf", Opens, Run::Watched, "Move input file", "in", "", "a.pdf", "",
         "a.pdf: the input already lies in " + scratch.PathOf("in") + "; it was left there.\n"},
        // No move at all: /proc takes no new files, not even from root; the line says what the
        // system said.
        {"move refused, watched", "a.pdf", Opens, Run::Watched, "Move input file", "proc", "", "a.pdf.err", "",
         "a.pdf: could not move the input to /proc (" + std::string(std::strerror(ENOENT)) + ").\n"},
        {"move refused, manual", "a.pdf", Opens, Run::Manual, "Move input file", "proc", "", "a.pdf", "",
         "a.pdf: could not move the input to /proc (" + std::string(std::strerror(ENOENT)) + ").\n"},

        // ".done" and ".err" follow the whole name, cut only at 255 bytes between characters.
        {"long name, watched", longName, Opens, Run::Watched, "Do nothing with input file", "", "", longName + ".done", "", ""},
        {"long name, failed, watched", longName, Fails, Run::Watched, "Do nothing with input file", "", "",
         longName + ".err", "", ""},
        {"long name, name taken, watched", longName, Opens, Run::Watched, "Do nothing with input file", "",
         "in/" + longName + ".done", longName + " 2.done " + longName + ".done", "", ""},
        {"long name, refused, manual", longName, Refused, Run::Manual, "Do nothing with input file", "", "",
         longName + ".err", "", longName + refusedLog},
        {"long name, refused, folder walk", longName, Refused, Run::Folder, "Do nothing with input file", "", "",
         longName + ".err", "", longName + refusedLog},
        {"250 bytes, watched", bytes250, Opens, Run::Watched, "Do nothing with input file", "", "", bytes250 + ".done", "", ""},
        {"250 bytes, refused, watched", bytes250, Refused, Run::Watched, "Do nothing with input file", "", "",
         bytes250 + ".err", "", bytes250 + refusedLog},
        {"250 bytes, name taken, failed, watched", bytes250, Fails, Run::Watched, "Do nothing with input file", "",
         "in/" + bytes250 + ".err", bytes250.substr(0, 249) + " 2.err " + bytes250 + ".err", "", ""},
        {"multi-byte at the cut, rename, manual", multiByte, Opens, Run::Manual, "Rename input file", "", "",
         multiByteCut + ".done", "", ""},
        {"multi-byte at the cut, refused, folder walk", multiByte, Refused, Run::Folder, "Do nothing with input file", "",
         "", multiByteCut + ".err", "", multiByte + refusedLog},
    };
    // Worked row "250 bytes, name taken, failed, watched": "in/<250>.err" already exists, and
    // "<250> 2.err" would be 256 bytes, so the name is cut to its first 249 bytes, ending in
    // ".pd", and then " 2.err" brings it back to 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three folders are removed and made again so that files from an earlier row can
        // neither be counted in a listing nor stand as a taken name.
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::remove_all(scratch.PathOf("moved"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("moved"));
        // The log is emptied so that Log() holds only this row's lines.
        scratch.WriteFile("log.txt", "");
        // The taken file must exist before the job runs, so that the free-name search has to step
        // past it.
        if (!c.taken.empty()) scratch.WriteFile(c.taken, "older");
        // A new window per row, so that no setting from an earlier row carries over.
        window = fw::Window::Create<JobWindow>();
        UseOutputFolder();
        SetRun(c.run);
        window->Set("afterproc", c.afterproc);
        window->Set("afterfldr", c.afterfldr);
        const std::string folder = c.afterfldr;
        // "proc" points at /proc and "gone" at a scratch folder that is never made, so both are
        // missing or refused destinations; "in" is the input's own folder; every other afterfldr
        // value, a rename pattern included, leaves the move folder at "moved".
        window->inputDisposition =
            folder == "proc" ? ColonFolder("/proc")
                             : ColonFolder(scratch.PathOf(folder == "gone" || folder == "in" ? folder : "moved"));
        // An unfinished expression in a setting makes the job fail on its expression rather than
        // on the file.
        if (c.kind == Fails) window->Set("cbox", "=Len(");
        // Refused rows write text with no PDF header, so the open fails before any output is made.
        RunJob(WriteInput(c.input, c.kind == Refused ? "not a PDF" : TestPdf::Simple()));
        EXPECT_EQ(Listing("in"), c.in);
        EXPECT_EQ(Listing("moved"), c.moved);
        // Only an input that opens leaves an output, named as the input; Fails and Refused leave
        // "out" empty.
        EXPECT_EQ(Listing("out"), c.kind == Opens ? c.input : "");
        // A failed expression writes its own error line, which these rows do not spell out, so
        // only Opens and Refused rows compare the log.
        if (c.kind != Fails) {
            EXPECT_EQ(Log(), c.log);
        }
        // Whatever the disposal did, the file that held the name first keeps its content: nothing
        // is replaced.
        if (!c.taken.empty()) {
            EXPECT_EQ(scratch.ReadFile(c.taken), "older");
        }
    }
}

// An output that does not read back as written (here a trailer cut by what the input's own
// trailer holds in its information dictionary, which is no value) replaces nothing, and the input is marked failed in every kind of
// run and never disposed of: it would fail again.
TEST_F(DisposalTest, AnOutputThatDoesNotReadBackReplacesNothingAndTheInputIsMarkedFailed) {
    // The trailer section carries an Info dictionary with a "{" where a value should be, which is
    // what keeps the written trailer from reading back.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Root 1 0 R /Info << /Title (t) /Brace { >>");
    const std::string input = pdf.Bytes();
    // 4 run kinds times 3 disposal settings gives 12 jobs, each on fresh folders and a fresh
    // window.
    for (const Run run : {Run::Manual, Run::Folder, Run::Watched, Run::WatchedFolder}) {
        for (const char* afterproc : {"Delete input file", "Move input file", "Rename input file"}) {
            SCOPED_TRACE(static_cast<int>(run));
            SCOPED_TRACE(afterproc);
            // Each of the three folders is cleared and made again, so the listings below see only
            // this job's files.
            for (const char* folder : {"in", "out", "moved"}) {
                std::filesystem::remove_all(scratch.PathOf(folder));
                std::filesystem::create_directories(scratch.PathOf(folder));
            }
            // An older output of the same name is put in place first, so the test can show that a
            // failed write leaves it as it was.
            scratch.WriteFile("out/a.pdf", "older");
            scratch.WriteFile("log.txt", "");
            window = fw::Window::Create<JobWindow>();
            UseOutputFolder();
            SetRun(run);
            window->Set("afterproc", afterproc);
            window->inputDisposition = ColonFolder(scratch.PathOf("moved"));
            window->Set("pagemode", "Outlines");
            RunJob(WriteInput("a.pdf", input));
            // Unlike an expression failure in a manual run, which leaves "a.pdf", this failure
            // renames the input ".err" in every run kind, and delete, move and rename are all
            // skipped.
            EXPECT_EQ(Listing("in"), "a.pdf.err");
            EXPECT_EQ(scratch.ReadFile("in/a.pdf.err"), input);
            EXPECT_EQ(Listing("out"), "a.pdf");
            EXPECT_EQ(scratch.ReadFile("out/a.pdf"), "older");
            EXPECT_EQ(Listing("moved"), "");
            const std::string log = Log();
            // rfind with a start of 0 only matches at position 0, so this checks that the log
            // begins with the prefix.
            EXPECT_EQ(log.rfind("a.pdf: the output was not written: the trailer does not read back whole: ", 0), 0u) << log;
            EXPECT_NE(log.find("; nothing was replaced.\n"), std::string::npos) << log;
            // A single newline means the failure gives exactly one log line.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
    }
}

TEST_F(DisposalTest, RenamesAndMovesNeverReplaceAFile) {
    UseOutputFolder();
    SetRun(Run::Watched);
    // With both ".done" and " 2.done" taken, the watched run must mark the input as " 3.done".
    scratch.WriteFile("in/a.pdf.done", "older");
    scratch.WriteFile("in/a.pdf 2.done", "older");
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(Listing("in"), "a.pdf 2.done a.pdf 3.done a.pdf.done");
    EXPECT_EQ(scratch.ReadFile("in/a.pdf.done"), "older");

    // The "out" folder is emptied and made again between the runs of this test.
    std::filesystem::remove_all(scratch.PathOf("out"));
    std::filesystem::create_directories(scratch.PathOf("out"));
    // The same window is used from here to the end, so the manual run kind and the rename target
    // set here are still in force for the move below.
    SetRun(Run::Manual);
    window->Set("afterproc", "Rename input file");
    // Here afterfldr is a fixed name rather than a pattern, so the free-name search runs on
    // "taken.pdf": "taken.pdf" and "taken 2.pdf" exist, so "taken 3.pdf" is the name given.
    window->Set("afterfldr", "taken.pdf");
    scratch.WriteFile("in/taken.pdf", "older");
    scratch.WriteFile("in/taken 2.pdf", "older");
    RunJob(WriteInput("b.pdf", TestPdf::Simple()));
    EXPECT_EQ(scratch.ReadFile("in/taken.pdf"), "older");
    EXPECT_EQ(scratch.ReadFile("in/taken 2.pdf"), "older");
    // The renamed file has the input's bytes, so it is the input itself and not a copy made over
    // an old file.
    EXPECT_EQ(scratch.ReadFile("in/taken 3.pdf"), TestPdf::Simple()) << "a taken name gives way to a free one";
    EXPECT_FALSE(std::filesystem::exists(InPath("b.pdf")));

    // Only the afterproc and the move destination change for this third job; "c.pdf" and "c 2.pdf"
    // are taken, so "c 3.pdf" is expected.
    std::filesystem::create_directories(scratch.PathOf("moved"));
    scratch.WriteFile("moved/c.pdf", "older");
    scratch.WriteFile("moved/c 2.pdf", "older");
    window->Set("afterproc", "Move input file");
    window->inputDisposition = ColonFolder(scratch.PathOf("moved"));
    RunJob(WriteInput("c.pdf", TestPdf::Simple()));
    EXPECT_EQ(scratch.ReadFile("moved/c.pdf"), "older");
    EXPECT_EQ(scratch.ReadFile("moved/c 2.pdf"), "older");
    EXPECT_EQ(scratch.ReadFile("moved/c 3.pdf"), TestPdf::Simple());
    EXPECT_FALSE(std::filesystem::exists(InPath("c.pdf")));
    // The log holds only the rename and move lines: the watched run at the start, whose ".done"
    // name was also taken, wrote none.
    EXPECT_EQ(Log(), "b.pdf: a file named 'taken.pdf' exists; the input was renamed 'taken 3.pdf'.\n"
                     "c.pdf: a file of that name exists in " + scratch.PathOf("moved") +
                         "; the input was moved there as 'c 3.pdf'.\n");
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
    // Every case is a watched run with "Delete input file", so the expected ".err" name shows that
    // a refused destination turns deletion into marking.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<JobWindow>();
        // The destination is set per row; "in" and "in-link" make "$F" name the input file itself.
        window->destPath = ColonFolder(scratch.PathOf(c.destination));
        window->Set("outputname", c.outputname);
        window->Set("afterproc", "Delete input file");
        SetRun(Run::Watched);
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        // A failed job: watched runs mark the input, so it is not taken again at the next poll.
        EXPECT_EQ(Listing("in"), "a.pdf.err");
        EXPECT_EQ(scratch.ReadFile("in/a.pdf.err"), TestPdf::Simple());
        EXPECT_EQ(Listing("out"), "");
        // The whole log must be the one refusal line, so no other write or disposal line may
        // appear.
        EXPECT_EQ(Log(), c.log);
    }
}

// No destination folder is set here, so the job has to ask with the "Save PDF" dialog.
TEST_F(DisposalTest, ASaveDialogSuggestsTheOutputNameAndMayBeCancelled) {
    window->Set("afterproc", "Delete input file");
    // A null answer cancels the dialog.
    session.User().AnswerFileDialog("Save PDF", nullptr);
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    // A cancelled dialog gives this line, and the input stays although the setting says "Delete".
    EXPECT_EQ(Log(), "a.pdf: No destination file specified.\n");
    EXPECT_EQ(Listing("in"), "a.pdf");
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));

    // The second answer picks "chosen.pdf" in "out"; the same window and input are used again.
    session.User().AnswerFileDialog("Save PDF", fw::FolderItem::FromPosixPath(OutPath("chosen.pdf")));
    // InPath, because the first run left "a.pdf" in place.
    RunJob(InPath("a.pdf"));
    EXPECT_EQ(Listing("out"), "chosen.pdf");
    // Once the output is written, the "Delete" setting removes the input.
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
    // Only the three rows with an answer put a plain file named "x" in "out", so the subfolder "x"
    // cannot be made without the question.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and an empty "out" for each row, so the file "x" of one row does not reach
        // the next.
        NewWindowIntoEmptyOutput();
        if (c.answer[0] != '\0') {
            scratch.WriteFile("out/x", "a file");
            // The queued answer is given to the "Folder Name Conflict" question when the job asks
            // it.
            session.User().AnswerModal("Folder Name Conflict", c.answer);
        }
        auto job = MakeJob(WriteInput("a.pdf", TestPdf::Simple()));
        // "x:y:" names the nested folders "x/y" below the output folder, where the output is to
        // go.
        job->subFolder = "x:y:";
        job->DoRun();
        EXPECT_EQ(Listing("out"), c.outListing);
        EXPECT_EQ(std::filesystem::exists(OutPath("x/y/a.pdf")), c.written);
        // After "Replace" the file "x" has become a folder; after "Skip" or "Stop" it is still a
        // file, which is why every row lists "x".
        EXPECT_EQ(std::filesystem::is_directory(OutPath("x")), c.written);
        // Only "Stop" sets the window's stop flag; "Skip" passes over this input but lets the run
        // go on.
        EXPECT_EQ(window->stopFlag, c.stopped);
        EXPECT_EQ(Listing("in"), "a.pdf");
    }
    // Each queued answer was used, so the question came up in exactly the three conflict rows.
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    // Skip and Stop leave no destination; each line says which input it is about.
    EXPECT_EQ(Log(), "a.pdf: No destination file specified.\n"
                     "a.pdf: the job was stopped at the folder name conflict; nothing was written.\n"
                     "a.pdf: No destination file specified.\n");
}

// A mirrored folder's name comes from the disk, in any bytes and up to 255 of them: the question
// quotes it short and readable.
TEST_F(DisposalTest, TheFolderNameConflictQuotesTheNameReadably) {
    NewWindowIntoEmptyOutput();
    // 200 'f' followed by the byte 0xFF, which never occurs in UTF-8 text, so the name is not
    // valid UTF-8.
    const std::string name = std::string(200, 'f') + "\xFF";
    scratch.WriteFile("out/" + name, "a file");
    session.User().AnswerModal("Folder Name Conflict", "Skip");
    auto job = MakeJob(WriteInput("a.pdf", TestPdf::Simple()));
    // The single subfolder is the file's name, so making it meets that file.
    job->subFolder = name + ":";
    job->DoRun();
    ASSERT_EQ(session.User().Transcript().size(), 1u);
    const auto& texts = session.User().Transcript()[0].texts;
    ASSERT_FALSE(texts.empty());
    // The quoted name is cut to 39 'f' followed by a three-byte mark, all inside single quotes.
    const std::string quoted = "'" + std::string(39, 'f') + "\xE2\x80\xA6'";
    EXPECT_NE(texts[0].find(quoted), std::string::npos) << texts[0];
    // The raw 0xFF byte must not be passed on into the question's text.
    EXPECT_EQ(texts[0].find('\xFF'), std::string::npos);
}

// The log names files as the system does, on one line whatever their names hold.
TEST_F(DisposalTest, LogLinesNameFilesAsTheSystemDoesOnOneLine) {
    const struct {
        const char* name;
        std::string input;
        const char* afterproc;
        std::string log;
    } cases[] = {
        {"a line end in the name", "a\nb.pdf", "Do nothing with input file",
         "a\xEF\xBF\xBD" "b.pdf: could not open because of a file error."},
        {"a colon in the name, which the program keeps as a slash", "a:b.pdf", "Do nothing with input file",
         "a:b.pdf: could not open because of a file error."},
        {"the folder a move refers to", "c.pdf", "Move input file",
         "c.pdf: could not move; specified destination invalid. The input was left as it was."},
    };
    // Each row fails in a known way and must give exactly one log line, whatever the file name
    // holds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        scratch.WriteFile("log.txt", "");
        NewWindowIntoEmptyOutput();
        window->Set("afterproc", c.afterproc);
        // "gone" is never made, so the "Move input file" row cannot move its input.
        window->inputDisposition = ColonFolder(scratch.PathOf("gone"));
        // Only "c.pdf" gets real PDF bytes; the other two names fail to open, and their lines show
        // how a name is written.
        RunJob(WriteInput(c.input, c.input == "c.pdf" ? TestPdf::Simple() : "not a PDF"));
        const auto lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << Log();
        // Only the start of the line is compared, because the open failure goes on with its
        // reason.
        EXPECT_EQ(lines[0].substr(0, std::string(c.log).size()), c.log);
    }
}

TEST_F(DisposalTest, AWriteThatFailsDeletesRenamesAndMovesNothing) {
    // 3 disposal settings times 2 ways to fail gives 6 jobs, none of which may touch the input's
    // content.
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
            // A rename pattern is set too, so the "Rename input file" row has a target to skip.
            window->Set("afterfldr", "$f.old");
            window->inputDisposition = ColonFolder(scratch.PathOf("moved"));
            // With a source folder set, each job is a watched run, so a failure marks the input
            // ".err".
            window->sourcePath = ColonFolder(scratch.PathOf("in"));
            window->Set("mbox", "0 0 612 792");  // the output is larger than the limit below
            const std::string input = WriteInput("a.pdf", TestPdf::Simple(40));
            {
                // The size limit exists only for a full-disk row, and only in this block, so it is
                // gone again before the files are read back below.
                std::unique_ptr<FileSizeLimit> limit;
                // A 2000-byte file limit stands for a full disk: the larger output cannot be
                // written and the write fails with EFBIG.
                if (fullDisk) limit = std::make_unique<FileSizeLimit>(2000);
                RunJob(input);
            }
            // A failed job in a watched run marks the input; its content stays.
            EXPECT_EQ(Listing("in"), "a.pdf.err");
            EXPECT_EQ(scratch.ReadFile("in/a.pdf.err"), TestPdf::Simple(40));
            EXPECT_EQ(Listing("moved"), "");
            EXPECT_EQ(Listing("out"), "");
            // In the read-only row, no file may have been made in /proc.
            EXPECT_FALSE(std::filesystem::exists("/proc/a.pdf"));
            ASSERT_EQ(LogLines().size(), 1u);
            // EFBIG comes from the size limit and ENOENT from /proc, and the line quotes the
            // system's text for each.
            const std::string reason = std::strerror(fullDisk ? EFBIG : ENOENT);
            EXPECT_EQ(LogLines()[0], "a.pdf: could not write the output file " +
                                         (fullDisk ? scratch.PathOf("out") : std::string("/proc")) + "/a.pdf (" + reason +
                                         "); nothing was written.");
        }
    }
}

// Each way a write can fail says why, in the system's words.
TEST_F(DisposalTest, AFailedWriteGivesTheSystemsReason) {
    // 252 + 4 = 256 bytes, one past the 255-byte limit on a name, so making the file fails with
    // ENAMETOOLONG.
    const std::string longName = std::string(252, 'x') + ".pdf";
    const struct {
        const char* name;
        std::string outputName;
        bool removedFolder;
        int error;
    } cases[] = {
        {"the destination folder removed", "a.pdf", true, ENOENT},
        {"a name past the file system's limit", longName, false, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.WriteFile("log.txt", "");
        NewWindowIntoEmptyOutput();
        window->Set("outputname", c.outputName);
        // The output folder is removed after the window is set up and before the job runs, so the
        // write meets a missing folder.
        if (c.removedFolder) std::filesystem::remove_all(scratch.PathOf("out"));
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        // A failed write leaves the input under its own name.
        EXPECT_EQ(Listing("in"), "a.pdf");
        EXPECT_EQ(Log(), "a.pdf: could not write the output file " + OutPath(c.outputName) + " (" +
                             std::strerror(c.error) + "); nothing was written.\n");
        // "out" is made again for the next case.
        std::filesystem::create_directories(scratch.PathOf("out"));
    }
}

}  // namespace
}  // namespace quillark::test
