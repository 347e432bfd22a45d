// The workflow window in Qt on the offscreen platform: each of its seven pages chosen through the
// real page chooser and saved as a screenshot, the +/- buttons inside the window, the add-key
// dialog with a name typed in, the question a binary file raises when opened as a workflow, the
// page labels' sort arrow after clicks on their headings, the long-text editor opened over a
// window at the screen's left edge, and a status line too long for its box.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <string>
#include <vector>

#include "framework/files/FolderItem.h"
#include "framework/qt/QtStaticTextLabel.h"
#include "support/QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/WorkflowTestApp.h"
#include "propertylist/TextEditWindow.h"
#include "workflow/AddInfoDialog.h"
#include "workflow/WorkflowWindow.h"

namespace {

using quillark::WorkflowWindow;
using quillark::test::QtFixture;

// Each test gets a fresh fixture, so the test app below is built before any window the test
// creates and is torn down after it.
class WorkflowWindowQtTest : public QtFixture {
protected:
    quillark::test::WorkflowTestApp app;

    // Some content, so that the pictures show rows as a user would have them.
    static void FillSample(WorkflowWindow& window) {
        window.SetTitle("Quarterly reports");
        fw::Listbox& info = *window.ListBox1;
        // Row 0, column 1 of the info list takes a text with a "$" placeholder, as a user would
        // type it.
        info.SetCell(0, 1, "Report $F");
        info.SetCell(1, 1, "Finance department");
        info.SetCell(6, 1, "$d");
        // The cells of row 9 are set right after AddRow, so this relies on the info list starting
        // with rows 0 to 8 and the added key landing at index 9.
        info.AddRow("Department:");
        info.SetCell(9, 1, "Accounts");
        info.SetCell(9, 2, "s");
        info.SetCell(9, 3, "...");
        window.ListBox2->SetProperty("outputname", "$F-out.pdf");
        window.ListBox3->SetBooleanProperty("openact", true);
        window.ListBox3->SetProperty("oapage", "2");
        window.ListBox3->SetProperty("oadest", "XYZ");
        window.ListBox3->SetProperty("oaparam", "0 792 1");
        window.ListBox4->SetProperty("cbox", "36 36 576 756");
        window.ListBox5->SetProperty("transtype", "Wipe");
        window.ListBox5->SetProperty("dur", "5");

        // A three-level outline, as a workflow file leaves it, with one row selected.
        struct Bookmark {
            const char* level;
            bool open;
            const char* title;
            const char* page;
            const char* y;
        };
        fw::Listbox& bookmarks = *window.ListBox6;
        // Levels run 1,1,2,3,3,2,1, so the outline nests three deep and climbs back, and the last
        // entry's page is an expression starting with "=".
        for (const Bookmark& b : {Bookmark{"1", true, "Cover", "1", "null"}, Bookmark{"1", true, "Contents", "2", "null"},
                                  Bookmark{"2", true, "Chapter 1: Getting started", "3", "720"},
                                  Bookmark{"3", false, "Installing", "4", "null"},
                                  Bookmark{"3", false, "Configuring", "6", "400"},
                                  Bookmark{"2", false, "Chapter 2: Workflows", "9", "null"},
                                  Bookmark{"1", false, "Index of $vtitle", "=$P-1", "null"}}) {
            // ListCount taken before AddRow is the index the new row gets: 0 for "Cover", 6 for
            // the last entry.
            const int row = bookmarks.ListCount();
            // AddRow puts the level in column 0; the other columns are filled by index on the same
            // row.
            bookmarks.AddRow(b.level);
            bookmarks.SetCellCheck(row, WorkflowWindow::BookmarkOpenColumn, b.open);
            bookmarks.SetCell(row, WorkflowWindow::BookmarkTitleColumn, b.title);
            bookmarks.SetCell(row, WorkflowWindow::BookmarkPageColumn, b.page);
            bookmarks.SetCell(row, WorkflowWindow::BookmarkYColumn, b.y);
        }
        // FixBookmarkList runs on the rows as filled, before a row is selected.
        window.FixBookmarkList();
        // Row 3 is "Installing", the fourth entry in the order added.
        bookmarks.SetSelected(3, true);

        fw::Listbox& labels = *window.ListBox7;
        for (const auto& row : {std::vector<std::string>{"0", "roman (iv)", "", "1"},
                                std::vector<std::string>{"4", "Decimal (123)", "", "1"},
                                std::vector<std::string>{"40", "LETTERS (AA)", "App-", "1"},
                                std::vector<std::string>{"44", "None", "Index", "1"}}) {
            labels.AddRow(row[0]);
            // Column 0 came from AddRow, so only columns 1 to 3 are set here, on the row just
            // added.
            for (int column = 1; column < 4; ++column) labels.SetCell(labels.LastIndex(), column, row[column]);
        }
        labels.SetSelected(1, true);
    }
};

TEST_F(WorkflowWindowQtTest, EachPageShowsItsSettingsInsideTheWindow) {
    auto window = fw::Window::Create<WorkflowWindow>();
    FillSample(*window);
    QWidget* top = WidgetOf(*window);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    // The sizes are exact, so a change to the window's layout size fails this test before the
    // per-page checks run.
    EXPECT_EQ(top->height(), 400);
    EXPECT_EQ(top->width(), 497);

    const char* names[] = {"workflow-settings", "info-entries", "viewer", "page-settings",
                           "presentation",      "bookmarks",    "page-labels"};
    // The page number doubles as the index into names and as the value the tab panel must report
    // after the chooser picks it.
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(names[page]);
        window->PopupMenu2->UserChoose(page);
        // Lets the page switch show and hide its widgets before visibility and geometry are read.
        QApplication::processEvents();
        EXPECT_EQ(window->tabpanel1->Value(), page);
        // Every control of the page lies inside the window.
        for (int i = 0; i < window->ControlCount(); ++i) {
            // RefCast gives null for controls that are not RectControls; those and hidden ones
            // have no geometry to check and are skipped.
            auto control = fw::RefCast<fw::RectControl>(window->ControlAt(i));
            if (!control || !control->IsShown()) continue;
            QWidget* widget = WidgetOf(*control);
            ASSERT_NE(widget, nullptr) << control->Name();
            EXPECT_TRUE(widget->isVisible()) << control->Name();
            // The widget's origin mapped into the window plus its size; contains() fails if any
            // edge sticks out, not just the origin.
            const QRect inWindow(widget->mapTo(top, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(top->rect().contains(inWindow)) << control->Name() << " is cut off";
        }
        const std::string shot = SaveScreenshot(top, "workflow-" + std::to_string(page) + "-" + names[page]);
        // A file over 1000 bytes shows the screenshot holds a drawn image rather than an empty
        // one.
        EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
    }
}

TEST_F(WorkflowWindowQtTest, TheAddKeyDialogTakesANameAndAType) {
    auto dialog = fw::Window::Create<quillark::AddInfoDialog>();
    QWidget* top = WidgetOf(*dialog);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QWidget* field = WidgetOf(*dialog->EditField1);
    // The field is clicked first so it has focus when the keys are typed.
    Click(field);
    Type(field, "Department");
    EXPECT_EQ(dialog->EditField1->Text(), "Department");
    EXPECT_TRUE(dialog->PushButton1->Enabled());
    // The type is chosen by its index in the menu; the expected retval below follows from index 2
    // together with the typed name.
    dialog->PopupMenu1->UserChoose(2);
    QApplication::processEvents();
    const std::string shot = SaveScreenshot(top, "add-info-dialog");
    EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
    Click(WidgetOf(*dialog->PushButton1));
    EXPECT_EQ(dialog->retval, "#Department:");
}

TEST_F(WorkflowWindowQtTest, ANewBookmarkBelowTheShownRowsIsEditedInSight) {
    auto window = fw::Window::Create<WorkflowWindow>();
    FillSample(*window);
    fw::Listbox& bookmarks = *window->ListBox6;
    // FillSample left 7 bookmark rows; 20 more make 27 (rows 0 to 26), more than the list shows at
    // once.
    for (int i = 0; i < 20; ++i) {
        bookmarks.AddRow("2");
        bookmarks.SetCell(bookmarks.LastIndex(), WorkflowWindow::BookmarkTitleColumn, "Section " + std::to_string(i + 1));
    }
    // With no row selected, the "+" button below is expected to add and edit row 27, the end of
    // the list.
    bookmarks.SetSelected(3, false);
    window->PopupMenu2->UserChoose(WorkflowWindow::PageBookmarks);
    QWidget* top = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    Click(WidgetOf(*window->BevelButton5));
    ASSERT_TRUE(bookmarks.ActiveCell());
    ASSERT_EQ(bookmarks.EditRow(), 27);
    QApplication::processEvents();
    // The listbox's widget is taken as a scroll area so that its viewport, where the cell editor
    // lives, can be searched.
    auto* table = static_cast<QAbstractScrollArea*>(WidgetOf(bookmarks));
    QLineEdit* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The editor lies inside the viewport only if the table scrolled to row 27 when editing began.
    EXPECT_TRUE(table->viewport()->rect().contains(editor->geometry())) << "the new row's title is edited in sight";
    Type(editor, "Appendix ");
    // A letter beyond ASCII, as a keyboard that has it sends it: the title keeps it in UTF-8.
    QTest::sendKeyEvent(QTest::Click, top->windowHandle(), Qt::Key_Udiaeresis, QString::fromUtf8("\xC3\x9C"), Qt::ShiftModifier);
    QApplication::processEvents();
    SaveScreenshot(top, "workflow-5-bookmarks-new-row");
    // Return ends the edit of row 27, and in the last row it also appends row 28, giving 29 rows.
    Key(editor, Qt::Key_Return);
    EXPECT_EQ(bookmarks.Cell(27, WorkflowWindow::BookmarkTitleColumn), "Appendix \xC3\x9C");
    EXPECT_EQ(bookmarks.ListCount(), 29) << "Return in the last row adds one more";
}

TEST_F(WorkflowWindowQtTest, OnlyTheIndexHeadingOfThePageLabelsShowsASortArrow) {
    auto window = fw::Window::Create<WorkflowWindow>();
    FillSample(*window);
    window->PopupMenu2->UserChoose(WorkflowWindow::PagePageLabels);
    QWidget* top = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    fw::Listbox& labels = *window->ListBox7;
    QHeaderView* header = static_cast<QTableView*>(WidgetOf(labels))->horizontalHeader();
    // Clicks the middle of a heading: x is the section's start in viewport coordinates plus half
    // its width, y half the header's height.
    auto clickHeading = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        Click(header->viewport(), QPoint(x, header->height() / 2));
        QApplication::processEvents();
    };
    // Column numbers of the two headings; the check below makes sure column 2 really is the prefix
    // column.
    enum { Index = 0, Prefix = 2 };
    ASSERT_EQ(labels.Heading(Prefix), "Prefix");

    // Each click: the column sorted afterwards, and the arrow the heading shows then.
    struct Step {
        const char* name;
        int clicked;
    };
    // Index is clicked twice, so the steps also show that a second click on it keeps ascending
    // order instead of flipping it.
    for (const Step& step : {Step{"Index sorts", Index}, Step{"Prefix is ignored", Prefix},
                             Step{"Index again stays ascending", Index}, Step{"Prefix again", Prefix}}) {
        SCOPED_TRACE(step.name);
        clickHeading(step.clicked);
        EXPECT_EQ(labels.SortedColumn(), Index);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), Index) << "got the arrow on column " << header->sortIndicatorSection();
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    SaveScreenshot(top, "workflow-6-page-labels-prefix-clicked");
}

TEST_F(WorkflowWindowQtTest, TheLongTextEditorOverAWindowAtTheScreensLeftEdgeOpensOnScreen) {
    // The editor is wider than the window it is centred on.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = fw::Window::Create<WorkflowWindow>();
    FillSample(*window);
    // The window sits flush with the area's left edge, 40 pixels below its top.
    window->SetLeft(area.left());
    window->SetTop(area.top() + 40);
    QWidget* top = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    auto editor = fw::Window::Create<quillark::TextEditWindow>();
    editor->EditField1->SetText("Finance department, quarterly reports of the northern region");
    QWidget* editorWidget = WidgetOf(*editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWidget));
    // Without a wider editor, centring it on the window could not push it off the left edge, and
    // the check below would prove nothing.
    ASSERT_GT(editorWidget->width(), top->width());
    EXPECT_TRUE(area.contains(editorWidget->geometry()))
        << "the editor at " << editorWidget->geometry().x() << ", " << editorWidget->geometry().y() << " in an area from " << area.x() << ", "
        << area.y();
    // The editor's model position must match where Qt placed it, not where it was first asked to
    // go.
    EXPECT_EQ(editor->Left(), editorWidget->geometry().x()) << "the model knows where the editor is";
    SaveScreenScreenshot({top, editorWidget}, "text-editor-over-window-at-left-edge");
}

TEST_F(WorkflowWindowQtTest, AWatchedFolderStatusTooLongForItsLinesEndsInAnEllipsis) {
    auto window = fw::Window::Create<WorkflowWindow>();
    // A colon path: "Computer" is its first segment, and the status text is expected to end by
    // naming it as the disk.
    window->sourcePath = "Computer:home:ana:Quarterly reports of the northern region, scanned at the front desk every Monday:";
    window->SetRunMode(WorkflowWindow::RunModeWatching);
    QWidget* top = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    SaveScreenshot(top, "workflow-status-long-watched-folder");
    auto* label = dynamic_cast<fw::qt::QtStaticTextLabel*>(WidgetOf(*window->StaticText2));
    ASSERT_NE(label, nullptr);
    // The label's text() stays whole; shortening happens only in what it shows.
    ASSERT_TRUE(label->text().endsWith("on the disk 'Computer'")) << "the label keeps the whole text";

    // ShownLines reports what is drawn: whether the text was shortened and each shown line's text
    // and position.
    const fw::qt::QtElidedLines::Result& shown = label->ShownLines();
    ASSERT_TRUE(shown.shortened);
    ASSERT_EQ(shown.lines.size(), 2u) << "as many lines as the box holds";
    EXPECT_TRUE(shown.lines.back().text.endsWith(QChar(0x2026))) << shown.lines.back().text.toStdString();
    for (const auto& line : shown.lines) {
        // Every shown line must fit the width of the contents rect, and its bottom (top plus
        // height) must fit its height.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line.text), label->contentsRect().width()) << line.text.toStdString();
        EXPECT_LE(line.top + line.height, label->contentsRect().height()) << line.text.toStdString();
    }
    // What shows is not the clipped text a plain label draws.
    QLabel plain(label->text());
    plain.setFont(label->font());
    plain.setWordWrap(true);
    plain.setAlignment(label->alignment());
    plain.setPalette(label->palette());
    plain.resize(label->size());
    auto drawn = [](QWidget& widget) {
        // Both widgets render onto white RGB32 images of their own size, so the two pictures
        // compare pixel by pixel.
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    EXPECT_NE(drawn(*label), drawn(plain)) << "the label draws the clipped text a plain label draws";
    // Stopping the run mode before the window goes away.
    window->SetRunMode(WorkflowWindow::RunModeStopped);
}

// A file of binary bytes opened as a workflow: after "Incorrect File Format", the "Unknown
// Keyword" question quotes the first line. Its message stays inside the dialog: the quote is short
// and readable, and a run of characters without a blank wraps within the text's width.
TEST_F(WorkflowWindowQtTest, TheUnknownKeywordQuestionOnABinaryFileFitsItsDialog) {
    quillark::test::ScratchFolder scratch;
    // A stretch of compressed data: bytes that are not UTF-8 and control characters, without a
    // blank, "=" or line end, so the keyword shows as one unbroken run of "\uFFFD".
    std::string binary = "\x89PNG\n";
    // Bytes with i%7==3 become 1+i%8, a control byte from 1 to 8 (i=3 gives 4); all others are
    // 0x80+(i*37)%64, from 0x80 to 0xBF (i=1 gives 0xA5), UTF-8 continuation bytes that are
    // invalid alone; neither range holds a blank, "=" or 0x0A.
    for (int i = 0; i < 600; ++i)
        binary += static_cast<char>(i % 7 == 3 ? 1 + i % 8 : 0x80 + (i * 37) % 64);
    binary += "\n";
    scratch.WriteFile("image.pwf", binary);

    std::vector<std::string> titles;
    QString message;
    bool fitted = false;
    QTimer answerer;
    // LoadWorkflow shows its questions modally, so a 10 ms timer answers them from inside their
    // event loops.
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        const std::string title = dialog->windowTitle().toStdString();
        // A dialog with the same title as the last one seen is taken as still closing and left
        // alone, so it is neither recorded nor pressed twice.
        if (!titles.empty() && titles.back() == title) return;  // still closing
        auto press = [&](const char* caption) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible() && button->text() == caption) Click(button);
        };
        titles.push_back(title);
        // "Yes" to any other question, such as the file format one, lets loading go on to the
        // keyword question.
        if (title != "Unknown Keyword") {
            press("Yes");
            return;
        }
        QApplication::processEvents();  // the dialog fits itself to the message
        QLabel* text = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().startsWith("The file")) text = label;
        if (text) {
            message = text->text();
            // The width the wrapped message takes, as the label draws it.
            const QRect drawn = text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 100000),
                                                                 Qt::TextWordWrap | Qt::AlignLeft, text->text());
            EXPECT_LE(drawn.width(), text->width()) << "the message runs out of its box";
            const QRect inDialog(text->mapTo(dialog, QPoint(0, 0)), text->size());
            EXPECT_TRUE(dialog->rect().contains(inDialog)) << "the message box lies outside the dialog";
            // heightForWidth is the height the wrapped text needs at this width; a shorter label
            // would cut off lines.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line shows";
            fitted = true;
        }
        const std::string shot = SaveScreenshot(dialog, "unknown-keyword-binary-file");
        EXPECT_GT(QFileInfo(QString::fromStdString(shot)).size(), 1000);
        // "No" to the keyword question ends the load, so LoadWorkflow returns false.
        press("No");
    });
    answerer.start();
    auto window = fw::Window::Create<WorkflowWindow>();
    EXPECT_FALSE(window->LoadWorkflow(fw::FolderItem::FromPosixPath(scratch.PathOf("image.pwf"))));
    // Stopped before the checks so no further timeouts fire while the results are read.
    answerer.stop();

    // Exactly these two dialogs, once each and in this order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Incorrect File Format", "Unknown Keyword"}));
    EXPECT_TRUE(fitted) << "the message was not found";
    EXPECT_TRUE(message.contains(QStringLiteral("\u2026"))) << "the keyword is cut";
    EXPECT_TRUE(message.contains(QStringLiteral("\uFFFD"))) << "undisplayable bytes are shown as such";
    // The length bound keeps the cut keyword short, so the whole question stays small.
    EXPECT_LT(message.size(), 260) << message.toStdString();
}

}  // namespace
