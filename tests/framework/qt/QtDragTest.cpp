// A real drag on a real X server: under Xvfb, xdotool presses on a list row, moves the pointer
// down in steps and lets go; the row moves to its new place through the list's own reordering.
// Skips itself when Xvfb or xdotool is missing.
#include <QProcess>
#include <cstdlib>
#include <string>

#include "support/QtTestSupport.h"
#include "framework/ui/Listbox.h"
#include "framework/qt/QtListboxTable.h"
#include "framework/qt/QtListboxView.h"
#include "framework/qt/QtWindowView.h"

namespace {

using quillark::test::QtFixture;

// QtDragTest relaunches the test binary under Xvfb to run only QtDragChild's test, which skips
// itself unless QUILLARK_DRAG_CHILD is set.
class QtDragTest : public QtFixture {};
class QtDragChild : public QtFixture {};

TEST_F(QtDragChild, DragsARowWithTheMouse) {
    if (!std::getenv("QUILLARK_DRAG_CHILD")) GTEST_SKIP() << "runs only under Xvfb, as the child of the test below";
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Title", "Drag"}, {"Left", 40}, {"Top", 40}, {"Width", 320}, {"Height", 200}});
    auto list = window->AddControl<fw::Listbox>("ListBox7", {{"Left", 10}, {"Top", 10}, {"Width", 300}, {"Height", 180},
                                                             {"ColumnCount", 2}, {"ColumnWidths", "60%,40%"},
                                                             {"SelectionType", 1}, {"EnableDragReorder", true}});
    for (int i = 0; i < 5; ++i) {
        list->AddRow("Row " + std::to_string(i));
        list->SetCell(i, 1, std::to_string(i));
    }
    int offered = -1;
    // Records the drop position it is offered and returns false. The test still expects the list
    // to have moved the row.
    list->DragReorderRows = [&](int position, int) {
        offered = position;
        return false;
    };
    window->Show();
    QWidget* top = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    auto* view = static_cast<fw::qt::QtListboxView*>(backend->ViewOf(*window)->ViewOf(*list));
    QWidget* viewport = view->Table()->viewport();
    const QRect row0 = view->Table()->visualRect(view->Table()->model()->index(0, 0));
    const QRect row3 = view->Table()->visualRect(view->Table()->model()->index(3, 0));
    // Global coordinates are needed because xdotool moves the real pointer on the screen. The drag
    // ends 2 pixels above row 3's bottom edge.
    const QPoint from = viewport->mapToGlobal(row0.center());
    const QPoint to = viewport->mapToGlobal(QPoint(row3.center().x(), row3.bottom() - 2));

    // Script: move to the start, pause 0.2 s and press button 1. Then eight moves, each 0.05 s
    // apart and one eighth of the way further (move 4 is halfway), then a pause and the release.
    QStringList steps = {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2", "mousedown", "1"};
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        steps << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    steps << "sleep" << "0.2" << "mouseup" << "1";
    QProcess xdotool;
    xdotool.start("xdotool", steps);  // asynchronous: the event loop runs during the drag
    // Allows up to 20 s for the whole xdotool script to finish.
    ASSERT_TRUE(WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
    // Row 0 should land at index 3; the wait allows for the drop being handled after xdotool
    // exits.
    ASSERT_TRUE(WaitFor([&] { return list->Cell(3, 0) == "Row 0"; }, 5000));
    std::string order;
    for (int i = 0; i < list->ListCount(); ++i) order += list->Cell(i, 0) + ";";
    EXPECT_EQ(order, "Row 1;Row 2;Row 3;Row 0;Row 4;");
    EXPECT_EQ(offered, 4) << "dropped below row 3";
    EXPECT_EQ(list->Cell(3, 1), "0") << "every cell moves with its row";
    SaveScreenshot(top, "xvfb-drag");
}

TEST_F(QtDragTest, RealDragUnderXvfbReordersRows) {
    // Runs the named child test with the variable set. When Xvfb or xdotool cannot be found, the
    // test skips instead of failing.
    const auto child = quillark::test::RunUnderXvfb("QUILLARK_DRAG_CHILD", "QtDragChild.DragsARowWithTheMouse");
    if (!child.available) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    EXPECT_TRUE(child.Passed()) << child.output;
}

}  // namespace
