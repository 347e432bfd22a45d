// Which watched files are ready, step by step on a manual time line, with the system's notices
// scripted: each case is a list of steps (a notice, or a look at the file with its stamp at a
// time) and whether each look finds the file ready.
#include "workflow/WatchReadiness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessFolderNotices.h"

namespace quillark {
namespace {

using Kind = fw::FolderWatch::NoticeKind;

struct Step {
    enum { Notice, Look, Reopen } what;
    Kind kind = Kind::Closed;     // Notice
    const char* stamp = "";       // Look
    std::int64_t seconds = 0;     // Look
    bool ready = false;           // Look: expected
};
Step Heard(Kind kind) { return {Step::Notice, kind}; }
Step Look(const char* stamp, std::int64_t seconds, bool ready) { return {Step::Look, Kind::Closed, stamp, seconds, ready}; }
Step Reopen() { return {Step::Reopen}; }

TEST(WatchReadinessTest, AFileIsReadyWhenClosedOrSettledAndNeverWhileWritten) {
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
        {"being written: never by time", {Heard(Kind::Writing), Look("1/10", 0, false), Look("1/10", 100, false)}},
        {"written again after its close: not until closed again",
         {Heard(Kind::Closed), Look("1/10", 0, true), Heard(Kind::Writing), Look("2/20", 1, false),
          Look("2/20", 100, false), Heard(Kind::Closed), Look("2/20", 101, true)}},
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
            } else {
                ++look;
                readiness.TakeNotices();
                EXPECT_EQ(readiness.IsReady("/w/a.pdf", step.stamp, step.seconds * 1'000'000), step.ready)
                    << "look " << look;
            }
        }
    }
}

TEST(WatchReadinessTest, AFileFoundReadyIsNoLongerSoOnceWrittenOrChanged) {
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
    readiness.KeepOnly({"/w/a.pdf"});
    EXPECT_FALSE(readiness.StillReady("/w/c.pdf", "1/10")) << "forgotten once a scan no longer met it";
}

}  // namespace
}  // namespace quillark
