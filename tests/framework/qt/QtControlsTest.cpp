// Every control kind shown by the Qt backend on the offscreen platform, driven by real Qt input:
// clicks, typing and ticking reach the model's events; the list's check-box, editable, bold and
// owner-painted cells work; a modal message shown from a fiber blocks input to the other windows
// and is answered by a click; screenshots of the window and of the message dialog are saved.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <string>
#include <vector>

#include "support/QtTestSupport.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/PagePanel.h"
#include "framework/graphics/Picture.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"
#include "framework/runtime/Timer.h"
#include "framework/qt/QtListboxTable.h"
#include "framework/qt/QtListboxView.h"
#include "framework/qt/QtWindowView.h"
#include "shared/StandardDialog.h"

namespace {

using quillark::test::QtFixture;

// A window with one control of every kind, and a log of the events it hears.
class Showcase : public fw::Window {
public:
    // Each handler appends one entry here, such as "OK", "key x", "text ab", "page 1", "menu Date"
    // or "action 1,0". The tests look entries up with Contains, and clear the log before any step
    // whose entry could be confused with an earlier one.
    std::vector<std::string> log;

protected:
    // Visible is true, so the window appears as soon as Create builds it; the tests wait for it to
    // be exposed without calling Show.
    void Layout() override {
        ApplyAttributes({{"Title", "Every control"}, {"Width", 560}, {"Height", 420}, {"Resizeable", true}, {"Visible", true}});
    }

    void CreateControls() override {
        // The two-page panel holds CheckBox2 and StaticText3 further down, placed on its pages
        // through InitialParent and PanelIndex; the popup's Change handler sets its Value to
        // switch pages.
        auto panel = AddControl<fw::PagePanel>("tabpanel1", {{"Left", 0}, {"Top", 250}, {"Width", 560}, {"Height", 170}, {"PanelCount", 2}});
        // Default makes this the button that Return presses in the one-line EditField1, which the
        // first test checks by finding "OK" after Key_Return.
        auto ok = AddControl<fw::PushButton>("PushButton1", {{"Left", 450}, {"Top", 10}, {"Width", 90}, {"Height", 24}, {"Caption", "OK"}, {"Default", true}});
        ok->Action = [this] { log.push_back("OK"); };
        // The Action looks up ContextualMenu1 by name only when clicked, so it does not matter
        // that the menu is added later in CreateControls.
        auto plus = AddControl<fw::BevelButton>("BevelButton1", {{"Left", 450}, {"Top", 40}, {"Width", 24}, {"Height", 24}, {"Caption", "+"}});
        plus->Action = [this] {
            log.push_back("+");
            ControlNamed<fw::ContextualMenu>("ContextualMenu1")->Open();
        };
        // An icon-only button; its picture is drawn once here into a 24 by 24 Picture and handed
        // over with SetIcon.
        auto run = AddControl<fw::BevelButton>("BevelButton2", {{"Left", 480}, {"Top", 40}, {"Width", 39}, {"Height", 39}, {"IconAlign", 6}});
        auto icon = fw::MakeRef<fw::Picture>(24, 24);
        icon->Graphics()->SetForeColor(fw::RGB(40, 160, 60));
        icon->Graphics()->FillPolygon({0, 4, 2, 22, 12, 4, 22});
        run->SetIcon(icon);
        AddControl<fw::StaticText>("StaticText2", {{"Left", 10}, {"Top", 10}, {"Width", 300}, {"Height", 30}, {"Text", "Status: Stopped\rsecond line"},
                                                   {"Multiline", true}, {"Bold", true}, {"TextSize", 10}});
        auto box = AddControl<fw::CheckBox>("CheckBox1", {{"Left", 10}, {"Top", 45}, {"Width", 200}, {"Height", 20}, {"Caption", "Process in a thread"}});
        box->Action = [this] { log.push_back("CheckBox1"); };
        auto field = AddControl<fw::EditField>("EditField1", {{"Left", 10}, {"Top", 70}, {"Width", 200}, {"Height", 22}});
        // Returning true refuses the key: typing "axb" logs all three keys, but the field ends up
        // holding "ab".
        field->KeyDown = [this](const fw::String& key) {
            log.push_back("key " + key);
            return key == "x";  // refused
        };
        // Reads the text back through the field's name, so after the accepted keys "a" and "b" the
        // log holds "text ab".
        field->TextChange = [this] { log.push_back("text " + ControlNamed<fw::EditField>("EditField1")->Text()); };
        AddControl<fw::EditField>("EditField2", {{"Left", 220}, {"Top", 45}, {"Width", 220}, {"Height", 47}, {"Multiline", true},
                                                 {"ScrollbarVertical", true}, {"Text", "several\nlines"}});
        // Items are separated by "\r"; ListIndex 0 starts on "First page", matching the panel's
        // first page.
        auto popup = AddControl<fw::PopupMenu>("PopupMenu2", {{"Left", 10}, {"Top", 100}, {"Width", 200}, {"Height", 22},
                                                              {"InitialValue", "First page\rSecond page\r"}, {"ListIndex", 0}});
        // Logs the new index and copies it into the page panel. Choosing "Second page" (index 1)
        // shows CheckBox2 and hides StaticText3.
        popup->Change = [this] {
            log.push_back("page " + std::to_string(ControlNamed<fw::PopupMenu>("PopupMenu2")->ListIndex()));
            ControlNamed<fw::PagePanel>("tabpanel1")->SetValue(ControlNamed<fw::PopupMenu>("PopupMenu2")->ListIndex());
        };
        AddControl<fw::ProgressBar>("ProgressBar1", {{"Left", 220}, {"Top", 100}, {"Width", 220}, {"Height", 12}, {"Maximum", 100}, {"Value", 40}});
        AddControl<fw::ProgressWheel>("ChasingArrows1", {{"Left", 450}, {"Top", 90}, {"Width", 16}, {"Height", 16}});
        AddControl<fw::Separator>("Separator2", {{"Left", 10}, {"Top", 128}, {"Width", 530}, {"Height", 4}, {"LockLeft", true}, {"LockRight", true}});
        auto triangle = AddControl<fw::DisclosureTriangle>("DisclosureTriangle1", {{"Left", 220}, {"Top", 116}, {"Width", 12}, {"Height", 12}, {"Value", true}});
        triangle->Action = [this] { log.push_back("triangle"); };
        auto canvas = AddControl<fw::Canvas>("Canvas1", {{"Left", 500}, {"Top", 90}, {"Width", 40}, {"Height", 40}});
        canvas->Paint = [](const fw::Ref<fw::Graphics>& g) { g->DrawCautionIcon(0, 0); };

        // In ColumnWidths, the 0 for column 3 hides that column, which the first test asserts. The
        // "*" gives column 4 whatever width is left.
        auto list = AddControl<fw::Listbox>("ListBox6", {{"Left", 10}, {"Top", 140}, {"Width", 530}, {"Height", 105}, {"ColumnCount", 5},
                                                         {"ColumnWidths", "30,170,150,0,*"}, {"HasHeading", true}, {"SelectionType", 1},
                                                         {"EnableDragReorder", true}});
        list->SetHeading(0, "Open");
        list->SetHeading(1, "Title");
        list->SetHeading(2, "Page");
        list->SetHeading(4, "Level");
        // Column 0 draws a check box in each cell, and column 2 can be edited in place; both are
        // driven by clicks in the first test.
        list->SetColumnType(0, fw::Listbox::TypeCheckbox);
        list->SetColumnType(2, fw::Listbox::TypeEditable);
        list->SetColumnAlignment(2, fw::Listbox::AlignRight);
        // Fills three rows. Titles are "Chapter 1", "Section 1" and "Section 2", pages are 10, 20
        // and 30, column 3 holds hidden text, and levels are 1, 2 and 3.
        for (int i = 0; i < 3; ++i) {
            list->AddRow("");
            list->SetCell(i, 1, i == 0 ? "Chapter 1" : "Section " + std::to_string(i));
            list->SetCell(i, 2, std::to_string(10 * (i + 1)));
            list->SetCell(i, 3, "hidden " + std::to_string(i));
            list->SetCell(i, 4, std::to_string(i + 1));
        }
        list->SetCellBold(0, 1, true);
        list->SetCellBorderBottom(0, 1, fw::Listbox::BorderThinSolid);
        // Owner-painted: a bar as long as the level, in the level column; blank rows stay white.
        list->CellBackgroundPaint = [this](const fw::Ref<fw::Graphics>& g, int row, int column) {
            auto lb = ControlNamed<fw::Listbox>("ListBox6");
            // The paint hook is also called for blank rows below the data (row >= ListCount) and
            // for other columns, and those are left untouched.
            if (row >= lb->ListCount() || column != 4) return false;
            g->SetForeColor(fw::RGB(90, 140, 230));
            // The bar is 20 pixels per level, inset 2 from the left and 3 from top and bottom. Row
            // 2, level "3", gets a 60-pixel bar.
            g->FillRect(2, 3, 20 * fw::ToInteger(fw::Val(lb->Cell(row, 4))), g->Height() - 6);
            return false;
        };
        // Fires for the ticked box at (1,0) and for the committed edit at (2,2); the test expects
        // "action 1,0" and "action 2,2".
        list->CellAction = [this](int row, int column) { log.push_back("action " + std::to_string(row) + "," + std::to_string(column)); };
        list->HeaderPressed = [this](int column) {
            log.push_back("header " + std::to_string(column));
            return true;
        };
        list->DoubleClick = [this] { log.push_back("double"); };

        // Rows are "String", a separator and "Date". Action receives the chosen item's text, and
        // the test expects "menu Date" after two Down presses.
        auto menu = AddControl<fw::ContextualMenu>("ContextualMenu1");
        menu->AddRow("String");
        menu->AddSeparator();
        menu->AddRow("Date");
        menu->Action = [this](const fw::String& item) { log.push_back("menu " + item); };

        // CheckBox2 sits on page 1 and StaticText3 on page 0, both at the same spot, so exactly
        // one of them is visible for a given page.
        AddControl<fw::CheckBox>("CheckBox2", {{"Left", 10}, {"Top", 260}, {"Width", 200}, {"Height", 20}, {"Caption", "On page 1"},
                                               {"InitialParent", "tabpanel1"}, {"PanelIndex", 1}});
        AddControl<fw::StaticText>("StaticText3", {{"Left", 10}, {"Top", 260}, {"Width", 300}, {"Height", 20}, {"Text", "On page 0"},
                                                   {"InitialParent", "tabpanel1"}, {"PanelIndex", 0}});
        (void)panel;

        // Each tick only increments ticks. The first test waits for two ticks to show that the
        // timer fires from the Qt event loop.
        auto timer = AddTimer("Timer1", {{"Mode", 2}, {"Period", 20}});
        timer->SetAction([this] { ++ticks; });
    }

public:
    int ticks = 0;
};

// Has no members of its own; backend and the input helpers the tests use come from QtFixture.
class QtControlsTest : public QtFixture {};

// Exact-match linear search over the event log.
bool Contains(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST_F(QtControlsTest, EveryControlKindTakesRealInputAndShows) {
    auto window = fw::Window::Create<Showcase>();
    QWidget* top = WidgetOf(*window);
    ASSERT_NE(top, nullptr);
    // Clicks are sent only after the window is exposed, so they land on mapped widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    // Buttons, check box, triangle.
    Click(WidgetOf(*window->FindControl("PushButton1")));
    Click(WidgetOf(*window->FindControl("CheckBox1")));
    Click(WidgetOf(*window->FindControl("DisclosureTriangle1")));
    EXPECT_TRUE(Contains(window->log, "OK"));
    EXPECT_TRUE(window->ControlNamed<fw::CheckBox>("CheckBox1")->Value());
    EXPECT_TRUE(Contains(window->log, "CheckBox1"));
    // The triangle was created with Value true, so one click turns it off.
    EXPECT_FALSE(window->ControlNamed<fw::DisclosureTriangle>("DisclosureTriangle1")->Value());
    EXPECT_TRUE(Contains(window->log, "triangle"));

    // Typing: KeyDown sees each key first and may refuse it; Return reaches the default button.
    QWidget* field = WidgetOf(*window->FindControl("EditField1"));
    Click(field);
    // Typed keys go to the focused widget, so focus must arrive before Type.
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    // Clearing drops the "OK" from the earlier button click; without it, the Return check below
    // would pass even if Return did nothing.
    window->log.clear();
    Type(field, "axb");
    EXPECT_EQ(window->ControlNamed<fw::EditField>("EditField1")->Text(), "ab");
    // The refused "x" never reaches the QLineEdit, so the model and the Qt widget agree on "ab".
    EXPECT_EQ(static_cast<QLineEdit*>(field)->text(), "ab");
    EXPECT_TRUE(Contains(window->log, "key x"));
    EXPECT_TRUE(Contains(window->log, "text ab"));
    Key(field, Qt::Key_Return);
    EXPECT_TRUE(Contains(window->log, "OK")) << "Return in a one-line field presses the default button";

    // The popup chooses the page: the page's controls show and the others hide.
    auto* combo = static_cast<QComboBox*>(WidgetOf(*window->FindControl("PopupMenu2")));
    Click(combo);
    // The combo's item list opens as a separate popup widget. The keys go to its window: Down
    // moves from index 0 to 1, and Return picks it.
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* popupList = QApplication::activePopupWidget();
    QTest::keyClick(popupList->windowHandle(), Qt::Key_Down);
    QTest::keyClick(popupList->windowHandle(), Qt::Key_Return);
    // Waited for, because the choice may reach the model after keyClick returns.
    ASSERT_TRUE(WaitFor([&] { return window->ControlNamed<fw::PopupMenu>("PopupMenu2")->ListIndex() == 1; }));
    EXPECT_TRUE(Contains(window->log, "page 1"));
    EXPECT_TRUE(WidgetOf(*window->FindControl("CheckBox2"))->isVisible());
    EXPECT_FALSE(WidgetOf(*window->FindControl("StaticText3"))->isVisible());

    // The contextual menu: Open returns after the chosen item's Action.
    ChooseFromNextPopup(/*downPresses*/ 2);
    Click(WidgetOf(*window->FindControl("BevelButton1")));
    EXPECT_TRUE(WaitFor([&] { return Contains(window->log, "menu Date"); }));

    // The list: a check box on its box, an inline edit, a heading, a double click.
    auto list = window->ControlNamed<fw::Listbox>("ListBox6");
    // The Qt view for the list is reached through the window's view, giving access to its table,
    // viewport and inline editor.
    auto* listView = static_cast<fw::qt::QtListboxView*>(backend->ViewOf(*window)->ViewOf(*list));
    QWidget* viewport = listView->Table()->viewport();
    // Returns the cell's centre, or, when dx is 0 or more, the point dx pixels from the cell's
    // left edge at mid-height.
    auto cellPoint = [&](int row, int column, int dx = -1) {
        const QRect rect = listView->Table()->visualRect(listView->Table()->model()->index(row, column));
        return dx < 0 ? rect.center() : QPoint(rect.left() + dx, rect.center().y());
    };
    EXPECT_TRUE(listView->Table()->isColumnHidden(3)) << "width 0 hides the column";
    // The box bounds are used as offsets from the cell's left edge, so the click lands on the
    // box's horizontal centre in row 1.
    const auto box = list->CheckBoxBounds(1, 0);
    Click(viewport, cellPoint(1, 0, box.left + box.width / 2));
    EXPECT_TRUE(list->CellCheck(1, 0));
    EXPECT_TRUE(Contains(window->log, "action 1,0"));
    // A click on the editable cell (2,2) opens an inline editor; typing waits until that editor
    // holds the focus.
    Click(viewport, cellPoint(2, 2));
    ASSERT_TRUE(WaitFor([&] { return listView->Editor() != nullptr && listView->Editor()->hasFocus(); }));
    Type(viewport, "77");
    Key(viewport, Qt::Key_Return);
    EXPECT_EQ(list->Cell(2, 2), "77");
    EXPECT_TRUE(Contains(window->log, "action 2,2"));
    // After Return commits "77", no cell is left in editing.
    EXPECT_TRUE(list->ActiveCell().IsNil());
    QHeaderView* header = listView->Table()->horizontalHeader();
    // Clicks 10 pixels into heading section 1, at half the header's height.
    Click(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_TRUE(Contains(window->log, "header 1"));
    // A double click on row 0 both logs "double" and selects that row.
    DoubleClick(viewport, cellPoint(0, 1));
    EXPECT_TRUE(Contains(window->log, "double"));
    EXPECT_TRUE(list->Selected(0));

    // The window's timer runs on the event loop.
    EXPECT_TRUE(WaitFor([&] { return window->ticks >= 2; }));

    // Moves the selection to row 1, so the screenshot shows a selected row that differs from the
    // double-clicked one.
    list->SetSelected(0, false);
    list->SetSelected(1, true);
    const std::string shot = SaveScreenshot(top, "every-control");
    // A file over 1000 bytes shows that the screenshot was written with real content.
    EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
}

TEST_F(QtControlsTest, ModalMessageFromAFiberBlocksOtherWindowsAndIsAnsweredByAClick) {
    auto window = fw::Window::Create<Showcase>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    auto dialog = fw::Window::Create<quillark::StandardDialog>();
    // 99 is not a result DoDialog gives here, so it shows whether the asking fiber has returned
    // yet.
    int answer = 99;
    int otherFiberSteps = 0;
    bool stop = false;
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    // The first fiber asks the question and stays inside DoDialog until a button answers it.
    scheduler.Spawn([&] {
        answer = dialog->DoDialog("Stop Job?", "Do you want to stop the job \"untitled\"?", "Yes", "No", "", 1);
    });
    // The second fiber counts steps and yields after each one, to show that the scheduler keeps
    // running while the first fiber waits.
    scheduler.Spawn([&] {
        while (!stop) {
            ++otherFiberSteps;
            scheduler.YieldNow();
        }
    });
    QWidget* dialogWidget = nullptr;
    // The dialog's widget may not exist yet, so it is looked up again on each poll until it is
    // visible and modal.
    ASSERT_TRUE(WaitFor([&] {
        dialogWidget = WidgetOf(*dialog);
        return dialogWidget && dialogWidget->isVisible() && dialogWidget->isModal();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogWidget));
    EXPECT_EQ(dialogWidget->windowModality(), Qt::ApplicationModal);
    // A count taken once the dialog is up; more than 10 further steps prove that other fibers
    // advanced during the modal wait.
    const int stepsBefore = otherFiberSteps;
    EXPECT_TRUE(WaitFor([&] { return otherFiberSteps > stepsBefore + 10; })) << "other fibers run on";
    EXPECT_EQ(answer, 99) << "the asking fiber waits";

    // Modality keeps clicks away from the other window.
    window->log.clear();
    // With the application-modal dialog up, this click must not reach the main window's OK button,
    // so the log stays empty.
    Click(WidgetOf(*window->FindControl("PushButton1")));
    EXPECT_TRUE(window->log.empty());

    SaveScreenshot(dialogWidget, "message-dialog");
    // PushButton2 is the dialog's "No" button, the second label passed to DoDialog, and clicking
    // it makes DoDialog return 2.
    QWidget* no = WidgetOf(*dialog->FindControl("PushButton2"));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(static_cast<QAbstractButton*>(no)->text(), "No");
    Click(no);
    ASSERT_TRUE(WaitFor([&] { return answer != 99; }));
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(dialog->IsClosed());
    // Ends the second fiber's loop; a LiveCount of 0 then shows that both fibers have finished.
    stop = true;
    EXPECT_TRUE(WaitFor([&] { return scheduler.LiveCount() == 0; }));
}

TEST_F(QtControlsTest, ClosedWindowLetsGoOfItsWidgetsWhileCodeStillHoldsIt) {
    auto window = fw::Window::Create<Showcase>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    // A QPointer turns null when its widget is deleted, so the wait can see the window's widgets
    // go without touching a dangling pointer.
    QPointer<QWidget> top = WidgetOf(*window);
    window->Close();
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    // After the widgets are gone, these model calls must still be accepted while the code keeps
    // its reference to the window.
    window->ControlNamed<fw::StaticText>("StaticText2")->SetText("Status: Processing");
    window->ControlNamed<fw::Listbox>("ListBox6")->SetCell(0, 1, "written by a job");
    window->ControlNamed<fw::ProgressBar>("ProgressBar1")->SetValue(90);
    window->Refresh();
    // The backend no longer maps the closed window to any widget.
    EXPECT_EQ(backend->WidgetOf(*window), nullptr);
}

TEST_F(QtControlsTest, AWindowThatOpensFocusesItsFirstControlThatTakesTheKeyboard) {
    // Two windows, one after the other: each gives its first live field or list the focus, in
    // the model and on the screen, passing over buttons and a disabled field.
    for (const char* title : {"First", "Second"}) {
        SCOPED_TRACE(title);
        auto window = fw::Window::Create();
        window->ApplyAttributes({{"Title", title}, {"Width", 300}, {"Height", 200}});
        window->AddControl<fw::PushButton>("PushButton1", {{"Left", 10}, {"Top", 10}, {"Width", 80}, {"Height", 22}});
        // Disabled, so it is passed over; the list that follows is the first control that can take
        // the keyboard.
        window->AddControl<fw::EditField>("EditField1", {{"Left", 10}, {"Top", 40}, {"Width", 200}, {"Height", 22}, {"Enabled", false}});
        auto list = window->AddControl<fw::Listbox>("ListBox1", {{"Left", 10}, {"Top", 70}, {"Width", 200}, {"Height", 60}});
        window->AddControl<fw::EditField>("EditField2", {{"Left", 10}, {"Top", 140}, {"Width", 200}, {"Height", 22}});
        window->Show();
        // Checked right after Show, before exposure, so the model's focus cannot depend on the
        // platform activating the window.
        EXPECT_EQ(window->Focus().Get(), list.Get()) << "at once, not only once the platform activates the window";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
        // Qt focus follows window activation, so it is waited for. On failure, the message names
        // the class that holds the focus instead.
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == WidgetOf(*list); }))
            << "focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(window->Focus().Get(), list.Get()) << "and the model still agrees";
    }
}

}  // namespace
