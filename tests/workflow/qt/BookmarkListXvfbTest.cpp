// The bookmark list under real input on a real X server: under Xvfb, xdotool clicks "+", types
// titles ended by Return and Tab, selects rows and indents them with ">", and drags a row above
// its neighbour; the row model is read back after each step, and once more after the level
// repair that follows the drop. Skips itself when Xvfb or xdotool is missing.
#include <QProcess>
#include <cstdlib>
#include <string>

#include "support/QtTestSupport.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace {

using quillark::WorkflowWindow;
using quillark::test::QtFixture;

class BookmarkListXvfbTest : public QtFixture {};

class BookmarkListXvfbChild : public QtFixture {
protected:
    quillark::test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window;

    // Runs xdotool with these steps while the event loop goes on; false when it failed.
    static bool Xdotool(const QStringList& steps) {
        QProcess xdotool;
        xdotool.start("xdotool", steps);
        if (!WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000)) return false;
        return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }
    // Screen coordinates of a point of the list, in the list's own coordinates.
    QPoint InList(int x, int y) { return WidgetOf(*window->ListBox6)->mapToGlobal(QPoint(x, y)); }
    QPoint CellCenter(int row, int column) {
        const fw::Listbox::Rect cell = window->ListBox6->CellBounds(row, column);
        return InList(cell.left + cell.width / 2, cell.top + cell.height / 2);
    }
    QPoint Center(const fw::Control& control) {
        QWidget* widget = WidgetOf(control);
        return widget->mapToGlobal(widget->rect().center());
    }
    static QStringList ClickAt(QPoint at) {
        return {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "1", "sleep", "0.2"};
    }
    std::string Column(int column) const {
        std::string text;
        const fw::Listbox& list = *window->ListBox6;
        for (int row = 0; row < list.ListCount(); ++row) text += (row ? "," : "") + list.Cell(row, column);
        return text;
    }
    std::string Titles() const { return Column(WorkflowWindow::BookmarkTitleColumn); }
    std::string Levels() const { return Column(WorkflowWindow::BookmarkLevelColumn); }
};

TEST_F(BookmarkListXvfbChild, TypesIndentsAndDragsBookmarks) {
    if (!std::getenv("QUILLARK_BOOKMARK_CHILD")) GTEST_SKIP() << "runs only under Xvfb, as the child of the test below";
    window = fw::Window::Create<WorkflowWindow>();
    window->SetTitle("Bookmarks under Xvfb");
    window->PopupMenu2->UserChoose(WorkflowWindow::PageBookmarks);
    QWidget* top = WidgetOf(*window);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    // Without a window manager nothing gives the window the keyboard: take it, as a click would.
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    fw::Listbox& list = *window->ListBox6;

    // "+", then titles ended by Return (the next row) and Tab (the next cell). xdotool's "type"
    // takes the rest of its command line, so each text is a run of its own.
    ASSERT_TRUE(Xdotool(ClickAt(Center(*window->BevelButton5))));
    for (const char* text : {"Intro", "Return", "Setup", "Tab", "5", "Tab", "700", "Tab", "Usage", "Return", "Escape"}) {
        const bool key = std::string(text) == "Return" || std::string(text) == "Tab" || std::string(text) == "Escape";
        ASSERT_TRUE(Xdotool(key ? QStringList{"key", text, "sleep", "0.2"} : QStringList{"type", "--delay", "20", text}))
            << text;
    }
    ASSERT_TRUE(WaitFor([&] { return list.ListCount() == 4 && !list.ActiveCell(); }))
        << list.ListCount() << " rows: " << Titles();
    EXPECT_EQ(Titles(), "Intro,Setup,Usage,Untitled");
    EXPECT_EQ(Column(WorkflowWindow::BookmarkPageColumn), "1,5,1,1");
    EXPECT_EQ(Column(WorkflowWindow::BookmarkYColumn), "null,700,null,null");
    EXPECT_EQ(Levels(), "1,1,1,1");

    // Select a row by its indentation column and indent it with ">": "Setup" once, "Usage" twice.
    QStringList indenting = ClickAt(CellCenter(1, 1));
    indenting << ClickAt(Center(*window->BevelButton8));
    indenting << ClickAt(CellCenter(2, 1));
    indenting << ClickAt(Center(*window->BevelButton8)) << ClickAt(Center(*window->BevelButton8));
    ASSERT_TRUE(Xdotool(indenting));
    ASSERT_TRUE(WaitFor([&] { return Levels() == "1,2,3,1"; })) << Levels();
    EXPECT_TRUE(list.Selected(2));

    // Drag "Usage" (level 3) onto the upper half of row 1: it lands below "Intro", and a moment
    // later the repair brings it to level 2.
    const QPoint from = CellCenter(2, 1);
    const fw::Listbox::Rect row1 = list.CellBounds(1, 1);
    const QPoint to = InList(row1.left + row1.width / 2, row1.top + 3);
    QStringList dragging = {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2",
                            "mousedown", "1"};
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        dragging << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    dragging << "sleep" << "0.2" << "mouseup" << "1";
    ASSERT_TRUE(Xdotool(dragging));
    ASSERT_TRUE(WaitFor([&] { return Titles() == "Intro,Usage,Setup,Untitled"; })) << Titles();
    ASSERT_TRUE(WaitFor([&] { return Levels() == "1,2,2,1"; })) << Levels();
    EXPECT_EQ(Column(WorkflowWindow::BookmarkPageColumn), "1,1,5,1") << "every cell moves with its row";
    EXPECT_TRUE(window->dataDirty);
    SaveScreenshot(top, "xvfb-bookmarks");
}

TEST_F(BookmarkListXvfbTest, RealInputUnderXvfbEditsTheBookmarkList) {
    const auto child = quillark::test::RunUnderXvfb("QUILLARK_BOOKMARK_CHILD", "BookmarkListXvfbChild.TypesIndentsAndDragsBookmarks");
    if (!child.available) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    EXPECT_TRUE(child.Passed()) << child.output;
}

}  // namespace
