// Redraws that code asks for at once (a job's progress and status line): the headless backend
// records each one on an open window, so a test can see that a change was shown while the job
// ran; a closed window records nothing.
#include <gtest/gtest.h>

#include "framework/ui/ProgressBar.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Window.h"
#include "framework/headless/HeadlessSession.h"

namespace {

class RefreshRecordTest : public ::testing::Test {
protected:
    RefreshRecordTest() {
        window = fw::Window::Create();
        window->ApplyAttributes({{"Title", "untitled"}, {"Width", 497}, {"Height", 400}});
        bar = window->AddControl<fw::ProgressBar>("ProgressBar1",
                                                  {{"Left", 96}, {"Top", 14}, {"Width", 364}, {"Height", 12}});
    }

    fw::HeadlessSession session;
    fw::ScriptedUser& user = session.User();
    fw::Ref<fw::Window> window;
    fw::Ref<fw::ProgressBar> bar;
};

TEST_F(RefreshRecordTest, RecordsWindowAndControlRefreshesWithTheirRectangles) {
    window->RefreshRect(bar->Left(), bar->Top(), bar->Width(), bar->Height(), false);
    bar->Refresh();
    window->Refresh();
    ASSERT_EQ(user.RefreshCount(), 3);
    const auto& seen = user.RecentRefreshes();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].window, "untitled");
    EXPECT_EQ(seen[0].control, "");
    EXPECT_EQ(seen[0].left, 96);
    EXPECT_EQ(seen[0].width, 364);
    EXPECT_EQ(seen[1].control, "ProgressBar1");
    EXPECT_EQ(seen[1].top, 14);
    EXPECT_EQ(seen[1].height, 12);
    EXPECT_EQ(seen[2].width, 497);
    EXPECT_EQ(seen[2].height, 400);
}

TEST_F(RefreshRecordTest, AJobOnAThreadRefreshesAsItGoesAndNotAfterTheWindowClosed) {
    int refreshesSeenDuringJob = -1;
    fw::Scheduler::Instance().Spawn([&] {
        for (int page = 1; page <= 3; ++page) {
            bar->SetValue(page * 33);
            window->RefreshRect(bar->Left(), bar->Top(), bar->Width(), bar->Height(), false);
        }
        refreshesSeenDuringJob = user.RefreshCount();
        window->CloseWithoutAsking();
        bar->SetValue(100);  // the job still holds the control: harmless, and not recorded
        window->RefreshRect(bar->Left(), bar->Top(), bar->Width(), bar->Height(), false);
        bar->Refresh();
    });
    session.RunUntilIdle();
    EXPECT_EQ(refreshesSeenDuringJob, 3);
    EXPECT_EQ(user.RefreshCount(), 3);
}

TEST_F(RefreshRecordTest, KeepsOnlyTheLatestRequestsButCountsThemAll) {
    for (int i = 0; i < 1000; ++i) window->RefreshRect(i, 0, 1, 1);
    EXPECT_EQ(user.RefreshCount(), 1000);
    ASSERT_LT(user.RecentRefreshes().size(), 1000u);
    EXPECT_EQ(user.RecentRefreshes().back().left, 999);
    user.Reset();
    EXPECT_EQ(user.RefreshCount(), 0);
    EXPECT_TRUE(user.RecentRefreshes().empty());
}

}  // namespace
