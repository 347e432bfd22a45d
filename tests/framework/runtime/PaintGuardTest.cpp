// Paint code that yields (cell painters, a canvas's Paint): on the event thread no fiber runs and
// the backend's yield hook is not called until the paint is over, so nothing changes the rows
// being painted and no input or nested repaint comes in halfway through; a job that paints is
// not switched out in the middle of its paint.
#include "framework/runtime/PaintGuard.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/ui/Canvas.h"
#include "framework/ui/Listbox.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Window.h"
#include "framework/runtime/Yield.h"
#include "framework/headless/HeadlessSession.h"

namespace {

class PaintGuardTest : public ::testing::Test {
protected:
    PaintGuardTest() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;  // every Yield() ends a slice
        scheduler.Configure(options);
        session.Loop().SetEventThreadYieldHandler([this] { ++backendYields; });
        window = fw::Window::Create();
        window->ApplyAttributes({{"Title", "Painter"}, {"Width", 300}, {"Height", 200}});
    }

    fw::HeadlessSession session;
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    fw::Ref<fw::Window> window;
    int backendYields = 0;
};

TEST_F(PaintGuardTest, CanvasPaintThatYieldsRunsNoFiberUntilThePaintEnds) {
    auto canvas = window->AddControl<fw::Canvas>("Canvas1", {{"Width", 32}, {"Height", 32}});
    std::string log;
    scheduler.Spawn([&] { log += "f"; });
    canvas->Paint = [&](const fw::Ref<fw::Graphics>& g) {
        for (int i = 0; i < 3; ++i) {
            log += "p";
            g->FillRect(0, i, 32, 1);
            fw::Yield();
        }
    };
    const auto drawn = canvas->PaintContents();
    EXPECT_EQ(log, "ppp");
    EXPECT_EQ(backendYields, 0);
    EXPECT_EQ(drawn->Calls().size(), 3u);
    EXPECT_FALSE(fw::PaintGuard::Active());

    fw::Yield();  // the inline job goes on after the paint: the fiber has its turn again
    EXPECT_EQ(log, "pppf");
    EXPECT_EQ(backendYields, 1);
}

TEST_F(PaintGuardTest, CellPaintersThatYieldSeeTheRowsTheyPaint) {
    auto list = window->AddControl<fw::Listbox>("ListBox1", {{"Width", 200}, {"Height", 100}, {"ColumnCount", 2}});
    list->AddRow(std::vector<fw::String>{"Title", "Value"});
    // A job that empties the list as soon as it runs.
    scheduler.Spawn([&] { list->DeleteAllRows(); });
    std::string painted;
    list->CellBackgroundPaint = [&](const fw::Ref<fw::Graphics>&, int row, int column) {
        fw::Yield();
        painted += list->Cell(row, column) + "/";
        return false;
    };
    list->CellTextPaint = [&](const fw::Ref<fw::Graphics>& g, int row, int column, int x, int y) {
        fw::Yield();
        g->DrawString(list->Cell(row, column), x, y);
        return true;
    };
    const auto g = list->PaintCell(0, 1);
    EXPECT_EQ(painted, "Value/");
    ASSERT_FALSE(g->Calls().empty());
    EXPECT_EQ(g->Calls().back().text, "Value");
    EXPECT_EQ(list->ListCount(), 1);
    EXPECT_EQ(backendYields, 0);

    fw::Yield();
    EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(PaintGuardTest, GuardsNestAndHoldAnExplicitYieldOfTheEventThread) {
    bool ran = false;
    scheduler.Spawn([&] { ran = true; });
    {
        const fw::PaintGuard outer;
        {
            const fw::PaintGuard inner;
            EXPECT_TRUE(fw::PaintGuard::Active());
        }
        EXPECT_TRUE(fw::PaintGuard::Active()) << "the outer paint is not over";
        scheduler.YieldNow();
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(fw::PaintGuard::Active());
    scheduler.YieldNow();
    EXPECT_TRUE(ran);
}

TEST_F(PaintGuardTest, AJobThatPaintsIsNotSwitchedOutHalfwayThroughThePaint) {
    // A job's RefreshRect paints at once, on the job's own stack.
    auto canvas = window->AddControl<fw::Canvas>("Canvas1", {{"Width", 32}, {"Height", 32}});
    std::string log;
    canvas->Paint = [&](const fw::Ref<fw::Graphics>&) {
        for (int i = 0; i < 3; ++i) {
            log += "p";
            fw::Yield();
        }
    };
    scheduler.Spawn([&] {
        canvas->PaintContents();
        log += "a";
        fw::Yield();
        log += "A";
    });
    scheduler.Spawn([&] { log += "b"; });
    session.RunUntilIdle();
    EXPECT_EQ(log, "pppabA");
    EXPECT_FALSE(fw::PaintGuard::Active());
}

}  // namespace
