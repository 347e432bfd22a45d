// What a user reads of an error in a setting's expression: the setting by the name the window
// shows, the place in the text as typed (through its $ codes, without the script the program
// wraps it in) and the engine's words. The same text is in the "Error in Expression" dialog and,
// when nobody is asked, in the job's log line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// Adds nothing to JobTest; each run in the test below rebuilds its own window, input folder, log
// and user state.
class ExpressionErrorTest : public JobTest {};

// Each case runs twice: with script errors not asked, it expects no dialog and a single log line;
// with them asked, it expects a single "Error in Expression" dialog, answered Ignore, whose first
// text carries the same message.
TEST_F(ExpressionErrorTest, TheMessageNamesTheSettingAndThePlaceInItsTypedText) {
    // Columns count the text as typed, from its leading "=": in "=\"$F\" & 1 / 0" the '/' is the
    // 11th character, so the error is at column 11. The too-long case has 70,000 x's plus "=" and
    // two quotes, giving 70,003 bytes.
    const struct {
        const char* name;
        std::function<void(JobWindow&)> apply;
        std::string input;
        std::string error;  // after "Error in " / "error in "
        // This is the end of the log line after "; the job failed". Only the rename case overrides
        // it, because its error comes after the output is already on disk.
        const char* jobEnd = ", nothing was written.";
    } cases[] = {
        {"an unknown function", [](JobWindow& w) { w.SetInfo(0, "=Sqrt(2)"); }, "a.pdf",
         "\"Title\" at column 2: Unknown function 'Sqrt'"},
        {"an unknown name, after blanks", [](JobWindow& w) { w.SetInfo(1, "= pi * 2"); }, "a.pdf",
         "\"Author\" at column 3: Unknown name 'pi'"},
        {"a column after a code counts the code as typed", [](JobWindow& w) { w.SetInfo(2, "=\"$F\" & 1 / 0"); },
         "a.pdf", "\"Subject\" at column 11: Division by zero: the right side of '/' is 0"},
        {"an error in what a code gave points at the code", [](JobWindow& w) { w.Set("outputname", "=Uppercase($f)"); },
         "Report.pdf", "\"Save as\" at column 12 (in the text of $f): Unknown name 'Report'"},
        {"a setting of several lines gives the line", [](JobWindow& w) { w.SetInfo(3, "=1 +\r\"x\""); }, "a.pdf",
         "\"Keywords\" at line 1, column 4: Type mismatch: '+' cannot add text and a number; use '&' to join them, "
         "or Val to read the number"},
        {"an error on a later line", [](JobWindow& w) { w.SetInfo(4, "=1\r\nfoo"); }, "a.pdf",
         "\"Creator\" at line 2, column 4: Syntax error: expected '=' after the name 'foo', found the end of the "
         "line"},
        {"a bookmark's row", [](JobWindow& w) {
             // A valid first row makes the faulty title the second bookmark, so the message names
             // "Bookmark 2".
             w.AddBookmark(1, true, "A", "1", "");
             w.AddBookmark(1, true, "=Left(1)", "1", "");
         },
         "a.pdf", "\"Bookmark 2: Title\" at column 2: Wrong number of arguments: Left takes 2 arguments, not 1"},
        {"a bookmark's page that is only =", [](JobWindow& w) { w.AddBookmark(1, true, "A", "=", ""); }, "a.pdf",
         "\"Bookmark 1: Page\" at column 2: Syntax error: expected a value after '=', found the end of the line"},
        {"a page label's prefix", [](JobWindow& w) { w.AddLabel("0", "Decimal (123)", "=Chr(-1)", "1"); }, "a.pdf",
         "\"Page label 1: Prefix\" at column 2: Value out of range: Chr needs a character code from 0 to 1114111, "
         "outside 55296 to 57343, not -1"},
        {"a page box", [](JobWindow& w) { w.Set("mbox", "=$w * 2 +"); }, "a.pdf",
         "\"MediaBox\" at column 9: Syntax error: expected a value after '+', at the end of the line"},
        {"the open action's page", [](JobWindow& w) {
             // The open action is switched on along with its page; the message names the page
             // setting, not the switch.
             w.Set("openact", "1");
             w.Set("oapage", "=Val(\"x\" + 1)");
         },
         "a.pdf",
         "\"Open to page\" at column 10: Type mismatch: '+' cannot add text and a number; use '&' to join them, or "
         "Val to read the number"},
        {"the time between slides", [](JobWindow& w) {
             // A transition type is set along with the duration; the message names "Time between
             // slides".
             w.Set("transtype", "Split");
             w.Set("dur", "=1 / 0");
         },
         "a.pdf", "\"Time between slides\" at column 4: Division by zero: the right side of '/' is 0"},
        {"the rename pattern, after the output was written", [](JobWindow& w) {
             // The rename runs after writing, which is why this case expects " after the output
             // file was written." instead of the default ending.
             w.Set("afterproc", "Rename input file");
             w.Set("afterfldr", "=Nope(\"$f\")");
         },
         "a.pdf", "\"Move/rename to\" at column 2: Unknown function 'Nope'", " after the output file was written."},
        {"a text too long is so as a whole", [](JobWindow& w) { w.SetInfo(0, "=\"" + std::string(70'000, 'x') + "\""); },
         "a.pdf", "\"Title\": Too long: the expression has 70,003 bytes; at most 65,483 are allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool asked : {false, true}) {
            // Each pass starts fresh: the input folder is emptied, because a run may rename its
            // input. The log is cleared so LogLines holds this run alone, and the user's
            // transcript and queued answers are reset.
            NewWindowIntoEmptyOutput();
            std::filesystem::remove_all(scratch.PathOf("in"));
            std::filesystem::create_directories(scratch.PathOf("in"));
            scratch.WriteFile("log.txt", "");
            session.User().Reset();
            app.prefs->Set("scripterrors", asked);
            c.apply(*window);
            // The answer is queued before the run, so the dialog the job raises gets Ignore when
            // it appears.
            if (asked) session.User().AnswerModal("Error in Expression", "Ignore");
            RunJob(WriteInput(c.input, TestPdf::Simple(1)));  // one page: a page setting asks once
            if (asked) {
                // This is an assertion rather than an expectation, because the next line indexes
                // the first entry.
                ASSERT_EQ(session.User().Transcript().size(), 1u);
                const auto& shown = session.User().Transcript()[0];
                EXPECT_EQ(shown.title, "Error in Expression");
                ASSERT_FALSE(shown.texts.empty());
                EXPECT_EQ(shown.texts[0], "Error in " + c.error);
            } else {
                EXPECT_TRUE(session.User().Transcript().empty());
                // For the first case this reads: a.pdf: error in "Title" at column 2: Unknown
                // function 'Sqrt'; the job failed, nothing was written.
                const std::string line = c.input + ": error in " + c.error + "; the job failed" + c.jobEnd;
                EXPECT_EQ(LogLines(), std::vector<std::string>{line});
            }
        }
    }
}

}  // namespace
}  // namespace quillark::test
