// A settings list and the long-text editor in Qt on the offscreen platform: real clicks tick a
// box, type a value in place and choose from a row's menu; the header band and the dimmed and
// selected rows are drawn as the list paints them; screenshots of both windows are saved.
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "framework/qt/QtListboxTable.h"
#include "framework/qt/QtListboxView.h"
#include "support/QtTestSupport.h"
#include "framework/qt/QtWindowView.h"
#include "support/PanelWindow.h"
#include "propertylist/TextEditWindow.h"

namespace {

using quillark::PropertyListBox;
using quillark::test::QtFixture;
using Changes = std::vector<std::pair<std::string, std::string>>;

class PropertyListQtTest : public QtFixture {
protected:
    fw::qt::QtListboxView* ListView(quillark::test::PanelWindow& panel) {
        return static_cast<fw::qt::QtListboxView*>(backend->ViewOf(panel)->ViewOf(*panel.list));
    }
    static QPoint CellPoint(fw::qt::QtListboxView* view, int row, int column, int dx = -1) {
        const QRect rect = view->Table()->visualRect(view->Table()->model()->index(row, column));
        return dx < 0 ? rect.center() : QPoint(rect.left() + dx, rect.center().y());
    }
};

TEST_F(PropertyListQtTest, ClicksTickTypeAndChooseAndTheListIsDrawnByItsOwnPainting) {
    auto panel = quillark::test::OpenPanel();
    QWidget* top = WidgetOf(*panel);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    PropertyListBox& list = *panel->list;
    auto* view = ListView(*panel);
    QWidget* viewport = view->Table()->viewport();

    // The check box, on its box.
    const auto box = list.CheckBoxBounds(quillark::test::kCheck, 2);
    Click(viewport, CellPoint(view, quillark::test::kCheck, 2, box.left + box.width / 2));
    // A value typed in place, ended with Return.
    Click(viewport, CellPoint(view, quillark::test::kText, 2));
    ASSERT_TRUE(WaitFor([&] { return view->Editor() != nullptr && view->Editor()->hasFocus(); }));
    Type(viewport, "x.pdf");
    Key(viewport, Qt::Key_Return);
    // The second item of a popup row's menu.
    ChooseFromNextPopup(/*downPresses*/ 2);
    Click(viewport, CellPoint(view, quillark::test::kMenu, 2));
    ASSERT_TRUE(WaitFor([&] { return panel->changes.size() >= 3; }));
    EXPECT_EQ(panel->changes, (Changes{{"recursefldr", "1"}, {"outputname", "x.pdf"}, {"pagerot", "90"}}));

    // A selected row shows no highlight: its blank value area looks like an unselected row's.
    list.SetListIndex(quillark::test::kPlain);
    const QImage image = viewport->grab().toImage();
    auto pixelRightOfValue = [&](int row) {
        const QRect rect = view->Table()->visualRect(view->Table()->model()->index(row, 2));
        return image.pixelColor(rect.right() - 10, rect.center().y());
    };
    EXPECT_EQ(pixelRightOfValue(quillark::test::kPlain), pixelRightOfValue(quillark::test::kText));
    EXPECT_NE(pixelRightOfValue(quillark::test::kHeader), pixelRightOfValue(quillark::test::kText))
        << "the header is a band";

    const std::string shot = SaveScreenshot(top, "property-list");
    EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
}

TEST_F(PropertyListQtTest, TextTypedInPlaceReachesTheLongTextEditorWhoseOKThenHolds) {
    auto panel = quillark::test::OpenPanel();
    QWidget* top = WidgetOf(*panel);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    auto* view = ListView(*panel);
    QWidget* viewport = view->Table()->viewport();
    Click(viewport, CellPoint(view, quillark::test::kText, PropertyListBox::ValueColumn));
    ASSERT_TRUE(WaitFor([&] { return view->Editor() != nullptr && view->Editor()->hasFocus(); }));
    Type(viewport, "typed");
    ASSERT_EQ(view->Editor()->text(), "typed");

    // The long-text editor, once it is up in its own loop: what it shows, then new text and OK.
    std::string shown = "(never shown)";
    QTimer poller;
    poller.setInterval(10);
    QObject::connect(&poller, &QTimer::timeout, [&] {
        auto editor = fw::FrontmostWindowOf<quillark::TextEditWindow>();
        QWidget* widget = editor ? WidgetOf(*editor) : nullptr;
        if (!widget || !widget->isVisible() || !editor->IsModal()) return;
        poller.stop();
        shown = editor->EditField1->Text();
        editor->EditField1->SetText("from the editor");
        Click(WidgetOf(*editor->PushButton1));
    });
    poller.start();
    Click(viewport, CellPoint(view, quillark::test::kText, PropertyListBox::EllipsisColumn));
    ASSERT_TRUE(WaitFor([&] { return !poller.isActive(); }));
    EXPECT_EQ(shown, "typed");
    EXPECT_EQ(view->Editor(), nullptr) << "the in-place edit was ended, not left to close later";
    EXPECT_EQ(panel->list->GetProperty("outputname"), "from the editor");
    EXPECT_EQ(panel->changes, (Changes{{"outputname", "typed"}, {"outputname", "from the editor"}}));
}

TEST_F(PropertyListQtTest, TheLongTextEditorShowsItsValueAboveCancelAndOK) {
    auto editor = fw::Window::Create<quillark::TextEditWindow>();
    editor->EditField1->SetText("A long value\nwith a second line\nand a third");
    QWidget* top = WidgetOf(*editor);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    EXPECT_TRUE(WaitFor([&] { return WidgetOf(*editor->EditField1)->hasFocus(); })) << "the text takes the keyboard at once";
    const std::string shot = SaveScreenshot(top, "text-edit-window");
    EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
    Click(WidgetOf(*editor->PushButton1));
    EXPECT_TRUE(editor->editResult);
    EXPECT_FALSE(editor->Visible());
}

}  // namespace
