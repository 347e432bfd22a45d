// Which watched files are ready, step by step on a manual time line, with the system's notices and
// its word on writers scripted: each case is a list of steps (a notice, a writer taking or letting
// go of the file, or a look at the file with its stamp at a time) and whether each look finds the
// file ready.
#include "workflow/WatchReadiness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessFolderNotices.h"

namespace quillark {
namespace {

using Kind = fw::FolderWatch::NoticeKind;

struct Step {
    enum { Notice, Look, Reopen, Hold, LetGo, CannotTell } what;
    Kind kind = Kind::Closed;     // Notice
    const char* stamp = "";       // Look
    std::int64_t seconds = 0;     // Look
    bool ready = false;           // Look: expected
};
Step Heard(Kind kind) { return {Step::Notice, kind}; }
Step Look(const char* stamp, std::int64_t seconds, bool ready) { return {Step::Look, Kind::Closed, stamp, seconds, ready}; }
Step Reopen() { return {Step::Reopen}; }
// A writer has the file open; none has; the system cannot say whether one has.
Step Hold() { return {Step::Hold}; }
Step LetGo() { return {Step::LetGo}; }
Step CannotTell() { return {Step::CannotTell}; }

TEST(WatchReadinessTest, AFileIsReadyWhenClosedOrSettledAndNoWriterHoldsIt) {
    const std::int64_t settle = WatchReadiness::kSettleMicroseconds / 1'000'000;
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"closed: at once", {Heard(Kind::Closed), Look("1/10", 0, true)}},
        {"no notice: once it stood still for the settle period",
         {Look("1/10", 0, false), Look("1/10", settle - 1, false), Look("1/10", settle, true)}},
        {"no notice: a change starts the period again",
         {Look("1/10", 0, false), Look("2/20", settle, false), Look("2/20", 2 * settle - 1, false),
          Look("2/20", 2 * settle, true)}},
        {"no notice, held open by its writer (there when the watch began): not until let go",
         {Hold(), Look("1/10", 0, false), Look("1/10", 100, false), LetGo(), Look("1/10", 101, true)}},
        {"being written and held open: never by time",
         {Heard(Kind::Writing), Hold(), Look("1/10", 0, false), Look("1/10", 100, false)}},
        {"written with no close after (truncated by path, its time set after its close): once it stood still",
         {Heard(Kind::Writing), Look("1/10", 0, false), Look("1/10", settle - 1, false), Look("1/10", settle, true)}},
        {"a writer that lets go without a close notice: at once when it stood still long enough",
         {Heard(Kind::Writing), Hold(), Look("1/10", 0, false), Look("1/10", settle, false), LetGo(),
          Look("1/10", settle + 1, true)}},
        {"being written where the system cannot tell who holds it: by time alone",
         {Heard(Kind::Writing), Hold(), CannotTell(), Look("1/10", 0, false), Look("1/10", settle - 1, false),
          Look("1/10", settle, true)}},
        {"written again after its close: not until closed again",
         {Heard(Kind::Closed), Look("1/10", 0, true), Heard(Kind::Writing), Hold(), Look("2/20", 1, false),
          Look("2/20", 100, false), LetGo(), Heard(Kind::Closed), Look("2/20", 101, true)}},
        {"closed by one writer while another still holds it: not until let go",
         {Heard(Kind::Closed), Hold(), Look("1/10", 0, false), Look("1/10", 100, false), LetGo(),
          Look("1/10", 101, true)}},
        {"changed after its close with no notice (a writer the system does not report): by time",
         {Heard(Kind::Closed), Look("1/10", 0, true), Look("2/20", 1, false), Look("2/20", 1 + settle, true)}},
        {"dropped notices: what was heard no longer counts",
         {Heard(Kind::Writing), Heard(Kind::Overflow), Look("1/10", 0, false), Look("1/10", settle, true)}},
        {"a watch opened again forgets what the old one said",
         {Heard(Kind::Closed), Reopen(), Look("1/10", 0, false), Look("1/10", settle, true)}},
        {"gone and back: a new file", {Look("1/10", 0, false), Heard(Kind::Gone), Look("1/10", settle, false)}},
        {"unreadable: never", {Heard(Kind::Closed), Look("", 0, false), Look("", 100, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::HeadlessFolderNotices notices;
        WatchReadiness readiness;
        readiness.Start("/w", /*subfolders*/ false);
        ASSERT_TRUE(readiness.NoticesActive());
        int look = 0;
        for (const Step& step : c.steps) {
            if (step.what == Step::Notice) {
                notices.Post(step.kind, step.kind == Kind::Overflow ? "" : "/w/a.pdf");
            } else if (step.what == Step::Reopen) {
                readiness.Start("/w", false);
            } else if (step.what == Step::Hold || step.what == Step::LetGo) {
                notices.SetHeldForWriting("/w/a.pdf", step.what == Step::Hold);
            } else if (step.what == Step::CannotTell) {
                notices.SetWritersKnown(false);
            } else {
                ++look;
                readiness.TakeNotices();
                EXPECT_EQ(readiness.IsReady("/w/a.pdf", step.stamp, step.seconds * 1'000'000), step.ready)
                    << "look " << look;
            }
        }
    }
}

TEST(WatchReadinessTest, AFileFoundReadyIsNoLongerSoOnceWrittenChangedOrHeld) {
    fw::HeadlessFolderNotices notices;
    WatchReadiness readiness;
    readiness.Start("/w", false);
    for (const char* name : {"/w/a.pdf", "/w/b.pdf", "/w/c.pdf"}) notices.Post(Kind::Closed, name);
    readiness.TakeNotices();
    for (const char* name : {"/w/a.pdf", "/w/b.pdf", "/w/c.pdf"}) ASSERT_TRUE(readiness.IsReady(name, "1/10", 0));
    notices.Post(Kind::Writing, "/w/a.pdf");
    readiness.TakeNotices();
    EXPECT_FALSE(readiness.StillReady("/w/a.pdf", "1/10"));
    EXPECT_FALSE(readiness.StillReady("/w/b.pdf", "2/20"));
    EXPECT_TRUE(readiness.StillReady("/w/c.pdf", "1/10"));

    // Found ready by time, then opened by a writer that has not written yet.
    ASSERT_FALSE(readiness.IsReady("/w/d.pdf", "1/10", 0));
    ASSERT_TRUE(readiness.IsReady("/w/d.pdf", "1/10", WatchReadiness::kSettleMicroseconds));
    notices.SetHeldForWriting("/w/d.pdf", true);
    EXPECT_FALSE(readiness.StillReady("/w/d.pdf", "1/10"));
    notices.SetHeldForWriting("/w/d.pdf", false);
    EXPECT_TRUE(readiness.StillReady("/w/d.pdf", "1/10"));

    readiness.KeepOnly({"/w/a.pdf"});
    EXPECT_FALSE(readiness.StillReady("/w/c.pdf", "1/10")) << "forgotten once a scan no longer met it";
}

// A file held back by a writer that has it open is named once it has waited so for over a minute,
// once for that wait, whether the writer pauses with the whole file written or goes on writing;
// where the system cannot tell about writers, none is.
TEST(WatchReadinessTest, AFileHeldBackByItsWriterForOverAMinuteIsNamedOnceForThatWait) {
    const std::int64_t settle = WatchReadiness::kSettleMicroseconds;
    const std::int64_t minute = WatchReadiness::kLongHeldMicroseconds;
    const std::vector<std::string> none;
    const std::vector<std::string> a{"/w/a.pdf"};
    fw::HeadlessFolderNotices notices;
    WatchReadiness readiness;
    readiness.Start("/w", false);
    notices.SetHeldForWriting("/w/a.pdf", true);
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", 0));
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", settle));  // whole, but held back from here
    EXPECT_EQ(readiness.TakeLongHeld(settle + minute - 1), none) << "named before it waited a minute";
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", settle + minute));
    EXPECT_EQ(readiness.TakeLongHeld(settle + minute), a);
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", settle + 5 * minute));
    EXPECT_EQ(readiness.TakeLongHeld(settle + 5 * minute), none) << "named twice for one wait";

    // Let go and held again: another wait.
    notices.SetHeldForWriting("/w/a.pdf", false);
    ASSERT_TRUE(readiness.IsReady("/w/a.pdf", "1/10", 6 * minute));
    notices.SetHeldForWriting("/w/a.pdf", true);
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", 7 * minute));
    ASSERT_FALSE(readiness.IsReady("/w/a.pdf", "1/10", 8 * minute));
    EXPECT_EQ(readiness.TakeLongHeld(8 * minute), a);

    // Held open and written to all along, in a trickle or in parts with pauses: named as well,
    // once, a minute after it began to wait.
    const struct {
        const char* path;
        std::int64_t everyMicroseconds;  // between two writes
    } writers[] = {{"/w/b.pdf", 1'000'000}, {"/w/d.pdf", settle + 2'000'000}};
    std::int64_t start = 9 * minute;
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.path);
        notices.SetHeldForWriting(writer.path, true);
        std::vector<std::string> named;
        std::int64_t firstNamed = 0;
        for (std::int64_t at = start, length = 1; at <= start + 3 * minute; at += 1'000'000) {
            if ((at - start) % writer.everyMicroseconds == 0) ++length;
            ASSERT_FALSE(readiness.IsReady(writer.path, std::to_string(length) + "/10", at));
            for (const std::string& path : readiness.TakeLongHeld(at)) {
                named.push_back(path);
                if (firstNamed == 0) firstNamed = at;
            }
        }
        ASSERT_EQ(named, std::vector<std::string>{writer.path});
        EXPECT_GE(firstNamed - start, minute) << "named before it waited a minute";
        EXPECT_LE(firstNamed - start, minute + 1'000'000) << "named late";
        start += 4 * minute;
    }

    // Where the system cannot tell, nothing is held back.
    notices.SetWritersKnown(false);
    ASSERT_FALSE(readiness.IsReady("/w/c.pdf", "1/10", 20 * minute));
    ASSERT_TRUE(readiness.IsReady("/w/c.pdf", "1/10", 20 * minute + settle));
    EXPECT_EQ(readiness.TakeLongHeld(22 * minute), none);
}

}  // namespace
}  // namespace quillark
