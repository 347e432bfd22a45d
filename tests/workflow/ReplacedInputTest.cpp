// A job disposes of the file it read and of no other: an input replaced under its name while its
// job runs (renamed over, or rewritten in place) is left as it is, for a later poll, with one log
// line; an input that is gone by then, or before its job could open it, is passed over in silence.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/ScriptedUser.h"
#include "jobs/PDFProcessor.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

class ReplacedInputTest : public test::WorkflowRunTest {
protected:
    enum class Change { RenamedOver, RewrittenInPlace, Deleted };

    // The first job asks about its crop box's expression; while the question is up, the input is
    // changed, and the question answered as `answer` says.
    void ChangeInputDuringItsJob(const std::string& input, Change change, const char* answer) {
        app.prefs->Set("scripterrors", true);
        Configure({{"cbox", "=Nope(1)"}});
        session.User().AnswerModal("Error in Expression", [this, input, change, answer](fw::Window& question) {
            const std::string path = scratch.PathOf(input);
            switch (change) {
                case Change::RenamedOver:
                    scratch.WriteFile("new.pdf", NewContent());
                    fs::rename(scratch.PathOf("new.pdf"), path);
                    break;
                case Change::RewrittenInPlace: std::ofstream(path, std::ios::binary | std::ios::trunc) << NewContent(); break;
                case Change::Deleted: fs::remove(path); break;
            }
            fw::ScriptedUser::Press(question, answer);
        });
    }
    static std::string NewContent() { return test::TestPdf::Simple(3); }
    // Every file below the folder whose content holds `text`.
    std::vector<std::string> Holding(const std::string& folder, const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.PathOf(folder))) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (entry.is_regular_file() && content.find(text) != std::string::npos)
                found.push_back(fs::relative(entry.path(), scratch.PathOf(folder)).string());
        }
        return found;
    }
    std::vector<std::string> HoldingTheNewFile(const std::string& folder) const { return Holding(folder, NewContent()); }
};

TEST_F(ReplacedInputTest, AnInputReplacedDuringItsJobIsLeftForLaterAndOneGoneIsPassedOverInSilence) {
    const std::string replacedLine = "a.pdf: was replaced while it was processed; the new file under that name was left as it is.";
    const struct {
        const char* name;
        const char* afterproc;
        bool watched;
        bool stopped;  // the user answers Stop: the job fails, and a watch marks its input failed
    } kinds[] = {
        {"delete, watched", "Delete input file", true, false},
        {"rename, watched", "Rename input file", true, false},
        {"move, watched", "Move input file", true, false},
        {"mark done, watched", "Do nothing with input file", true, false},
        {"mark failed, watched", "Do nothing with input file", true, true},
        {"delete, folder run", "Delete input file", false, false},
        {"rename, folder run", "Rename input file", false, false},
        {"move, folder run", "Move input file", false, false},
    };
    const struct {
        const char* name;
        Change change;
    } changes[] = {
        {"renamed over", Change::RenamedOver},
        {"rewritten in place", Change::RewrittenInPlace},
        {"deleted", Change::Deleted},
    };
    for (const auto& kind : kinds) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            window->BevelButton4_Action();  // the last case's window watches no more
            EmptyFolders({"in", "watch", "out", "moved"});
            scratch.WriteFile("log.txt", "");
            window = fw::Window::Create<WorkflowWindow>();
            WatchFolder(kind.afterproc);
            window->inputDisposition = Colon(scratch.PathOf("moved"), true);
            Configure({{"afterfldr", "$f.done"}, {"outputname", "$F"}});
            const std::string inputs = kind.watched ? "watch" : "in";
            ChangeInputDuringItsJob(inputs + "/a.pdf", change.change, kind.stopped ? "Stop" : "Ignore");
            if (kind.watched) {
                window->BevelButton2_Action();
                WritePdf("watch/a.pdf");
                Tick();
            } else {
                WritePdf("in/a.pdf");
                window->ProcessFolders(Item("in"), "");
            }

            // The output, if any, is the file read; what stands under the input's name is untouched.
            if (kind.stopped) {
                EXPECT_EQ(Listing("out"), "");
            } else {
                ASSERT_EQ(Listing("out"), "a.pdf");
                EXPECT_EQ(scratch.ReadFile("out/a.pdf").find("/Count 3"), std::string::npos) << "the output of another file";
            }
            EXPECT_EQ(Listing("moved"), "");
            std::vector<std::string> lines = LogLines();
            if (kind.stopped) {
                ASSERT_FALSE(lines.empty());
                lines.erase(lines.begin());  // the stop's own line
            }
            if (change.change == Change::Deleted) {
                EXPECT_EQ(Listing(inputs), "");
                EXPECT_EQ(lines, std::vector<std::string>{}) << "a file gone is no failure";
                continue;
            }
            EXPECT_EQ(Listing(inputs), "a.pdf");
            EXPECT_EQ(HoldingTheNewFile(inputs), std::vector<std::string>{"a.pdf"});
            EXPECT_EQ(lines, std::vector<std::string>{replacedLine});

            // A later poll takes the new file as any other.
            if (kind.watched && !kind.stopped) {
                Configure({{"cbox", ""}});
                for (int i = 0; i < 6; ++i) Tick();
                EXPECT_FALSE(Exists("watch/a.pdf")) << "never taken";
                EXPECT_EQ(Holding("out", "/Count 3").size(), 1u) << "no output of the new file";
                lines = LogLines();
                EXPECT_EQ(std::count(lines.begin(), lines.end(), replacedLine), 1);
            }
        }
    }
}

// Rewritten in place once its job has opened it and read it, before the job ends: what stands
// under the name is another file by then, whether the job failed (".err" would hide it for good)
// or wrote the old file's output (".done" would). It is left as it is, and a later poll takes it.
TEST_F(ReplacedInputTest, AnInputRewrittenAfterItsJobOpenedItIsLeftForALaterPoll) {
    const std::string replacedLine = "a.pdf: was replaced while it was processed; the new file under that name was left as it is.";
    struct HookSet {
        ~HookSet() { PDFProcessor::SetInputOpenedHook({}); }
    } hookSet;
    const struct {
        const char* name;
        const char* cbox;  // an expression that fails the job, or none
    } cases[] = {
        {"the job fails", "=Nope(1)"},
        {"the job succeeds", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->BevelButton4_Action();  // the last case's window watches no more
        EmptyFolders({"watch", "out"});
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<WorkflowWindow>();
        int opened = 0;
        PDFProcessor::SetInputOpenedHook([&opened](const std::string& path) {
            if (opened++ == 0) std::ofstream(path, std::ios::binary | std::ios::trunc) << NewContent();
        });
        WatchFolder();
        Configure({{"cbox", c.cbox}});
        window->BevelButton2_Action();
        WritePdf("watch/a.pdf");
        Tick();
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(Listing("watch"), "a.pdf");
        EXPECT_EQ(HoldingTheNewFile("watch"), std::vector<std::string>{"a.pdf"});
        EXPECT_EQ(Holding("out", "/Count 3"), std::vector<std::string>{}) << "an output of the new file";
        std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), replacedLine) << "lines: " << testing::PrintToString(lines);

        Configure({{"cbox", ""}});
        for (int i = 0; i < 6; ++i) Tick();
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(Listing("watch"), "a.pdf.done");
        EXPECT_EQ(Holding("out", "/Count 3").size(), 1u) << "no output of the new file";
        lines = LogLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), replacedLine), 1);
    }
}

// Found by a poll, gone before its job opened it: passed over without a line or a rename, and not
// counted. Chosen by hand, it is said to be unreadable, without a rename.
TEST_F(ReplacedInputTest, AnInputGoneBeforeItsJobOpensItIsNoFailure) {
    WatchFolder();
    window->BevelButton2_Action();
    window->curDocCount = 1;  // as the poll counts it when it hands it over
    window->ProcessFile(Item("watch/gone.pdf"), "", WorkflowWindow::JobPlace::Inline);
    EXPECT_EQ(window->curDocCount, 0);
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    Tick();
    EXPECT_EQ(LogLines(), std::vector<std::string>{});

    window->BevelButton4_Action();
    window->ProcessFile(Item("in/gone.pdf"), "");
    session.RunUntilIdle();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("gone.pdf: could not open because of a file error.", 0), 0u) << lines[0];
    EXPECT_EQ(Listing("in"), "");
}

}  // namespace
}  // namespace quillark
