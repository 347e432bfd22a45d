// A watch whose outputs go where it takes inputs, on a file system that keeps no marks: the log
// says once, when the watch starts, that other programs with other state folders would take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/files/ExtendedAttribute.h"
#include "support/ExtendedAttributeSupport.h"
#include "support/WorkflowRunFixture.h"

namespace quillark::test {
namespace {

// The fixture is empty; the cases use the scratch folder, window, tick and log helpers that
// WorkflowRunTest provides.
class WatchOutputsIntoWatchedFolderTest : public WorkflowRunTest {};

TEST_F(WatchOutputsIntoWatchedFolderTest, TheLogSaysOnceThatOtherProgramsWouldTakeTheOutputs) {
    // The destination is relative to the scratch folder, and subfolders sets recursefldr. "watch2"
    // checks that a name merely beginning with "watch" does not count as inside the watched
    // folder.
    const struct {
        const char* name;
        const char* destination;
        bool subfolders;
        bool marks;
        bool said;
    } cases[] = {
        {"into the watched folder", "watch", false, false, true},
        {"into a subfolder, subfolders watched", "watch/done", true, false, true},
        {"into a subfolder, subfolders not watched", "watch/done", false, false, false},
        {"elsewhere", "out", true, false, false},
        {"into a folder whose name begins as the watched one's", "watch2", true, false, false},
        {"into the watched folder, marks kept", "watch", false, true, false},
    };
    // A case that cannot run is reported after the loop, so the other cases still run.
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marks && !KeepsExtendedAttributes(scratch.Path())) {
            skipped = scratch.Path() + " keeps no extended attributes";
            continue;
        }
        // This is constructed with !c.marks, so only the case that expects marks keeps them
        // reported as supported.
        const fw::ExtendedAttribute::UnsupportedForTests noMarks(!c.marks);
        EmptyFolders({"watch", "watch2", "out"});
        std::filesystem::create_directories(scratch.PathOf("watch/done"));
        // The log is emptied so the count below sees only this case's lines.
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder();
        Configure({{"recursefldr", c.subfolders ? "1" : "0"}});
        OutputTo(c.destination);
        window->BevelButton2_Action();
        // Three polls after the start show that the line is said once, not once per poll.
        for (int i = 0; i < 3; ++i) Tick();
        const std::vector<std::string> lines = LogLines();
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("would take them as inputs") != std::string::npos;
        });
        EXPECT_EQ(said, c.said ? 1 : 0);
        if (c.said) {
            // The warning must be the only line, with nothing else logged alongside it.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "watch: the outputs go into the watched folder " + scratch.PathOf("watch") +
                                    ", whose file system keeps no marks on files: another Quillark program watching "
                                    "it with this workflow and another state folder would take them as inputs, and "
                                    "its outputs would be taken here, without end.");
        }
        // Stopping here keeps this watch from running into the next case's folders.
        window->BevelButton4_Action();
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace quillark::test
