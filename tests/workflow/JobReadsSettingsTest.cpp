// A job on a cooperative thread finds the window's settings by control name and key, as the job
// processor does, while the event thread keeps editing other settings with their rules: every
// value it reads is one that was written whole.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "framework/runtime/Scheduler.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

TEST(JobReadsSettingsTest, LookupsByKeyFromAJobFiberSeeWholeValues) {
    fw::HeadlessSession session;
    test::WorkflowTestApp app;
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    fw::SchedulerOptions options;
    // No ticker and a switch at every yield, so each fw::Yield in the job and each YieldNow in the
    // loop hands control to the other side.
    options.ticker = false;
    options.switchEveryNthYield = 1;
    scheduler.Configure(options);
    auto window = fw::Window::Create<WorkflowWindow>();
    // The empty name is in the list so that reading an empty string counts as a whole value, not a
    // torn one.
    const std::vector<fw::String> names = {"$F.pdf", "a much longer output name $F $d $t.pdf", ""};
    window->ListBox2->SetProperty("outputname", names[0]);
    window->ListBox1->SetCell(0, 1, "Report");

    std::vector<fw::String> outputNames;
    std::vector<fw::String> afterproc;
    std::vector<int> styles;
    std::vector<fw::String> titles;
    bool done = false;
    // The job reads 300 rounds, and done becomes true only after the last round, which ends the
    // edit loop below.
    scheduler.Spawn([&] {
        for (int i = 0; i < 300; ++i) {
            // The job reaches the controls by name only.
            auto io = fw::RefCast<PropertyListBox>(window->FindControl("ListBox2"));
            auto presentation = fw::RefCast<PropertyListBox>(window->FindControl("ListBox5"));
            auto info = fw::RefCast<fw::Listbox>(window->FindControl("ListBox1"));
            outputNames.push_back(io->GetProperty("outputname"));
            afterproc.push_back(io->GetProperty("afterproc"));
            styles.push_back(presentation->GetValueIndex("transtype"));
            titles.push_back(info->Cell(0, 1));
            fw::Yield();
        }
        done = true;
    });
    // The 100000 cap keeps a stalled job from hanging the test; ASSERT_TRUE(done) then reports it.
    for (int i = 0; !done && i < 100000; ++i) {
        window->ListBox2->SetProperty("outputname", names[static_cast<std::size_t>(i) % names.size()]);
        // Each pass also edits dur and openact, which the job never reads, so lookups by key must
        // find the right values while neighbouring settings are rewritten.
        window->ListBox5->SetProperty("transtype", i % 2 ? "Wipe" : "Random");
        window->ListBox5->SetProperty("dur", std::to_string(i));
        window->ListBox3->SetBooleanProperty("openact", i % 2 == 0);
        window->ListBox1->SetCell(0, 1, i % 2 ? "Report" : "Annual report $F");
        scheduler.YieldNow();
    }
    // Drains whatever the session still has queued before the checks.
    session.RunUntilIdle();
    ASSERT_TRUE(done);

    std::set<fw::String> distinct;
    for (const fw::String& name : outputNames) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "read \"" << name << "\"";
        distinct.insert(name);
    }
    // The loop cycles through 3 names, so seeing at least two distinct values shows that edits
    // landed between lookups.
    EXPECT_GT(distinct.size(), 1u) << "the edits really interleaved with the lookups";
    // Nothing writes afterproc here, so every read must show its default.
    for (const fw::String& value : afterproc) EXPECT_EQ(value, "Do nothing with input file");
    for (int style : styles) EXPECT_TRUE(style == 4 || style == 7) << "position " << style;
    for (const fw::String& title : titles) EXPECT_TRUE(title == "Report" || title == "Annual report $F") << title;
}

}  // namespace
}  // namespace quillark
