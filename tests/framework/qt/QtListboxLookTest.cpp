// How a list looks in Qt, read from the pixels it paints: a heading too wide for its column ends
// in an ellipsis, the heading band runs to the list's edge, the columns and the selection reach
// the right edge while no scroll bar shows and stop at the bar once it does, the frame is the
// style's own, selected rows show their text in the palette's highlighted-text colour, marks at
// the end of a last column that runs under the frame stay in sight, clear of it, and a cell's text
// too long for it ends in an ellipsis, whatever its alignment, an in-place editor shows its text
// where its cell does, and a disabled list shows the style's disabled highlight and check boxes.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "support/QtTestSupport.h"
#include "framework/graphics/SystemColors.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Listbox.h"
#include "framework/qt/QtListboxTable.h"
#include "framework/qt/QtListboxView.h"
#include "framework/qt/QtWindowView.h"

namespace {

using quillark::test::QtFixture;

class QtListboxLookTest : public QtFixture {
protected:
    QtListboxLookTest() {
        window = fw::Window::Create();
        window->ApplyAttributes({{"Title", "Lists"}, {"Width", 420}, {"Height", 260}});
        window->AddControl<fw::EditField>("EditField1", {{"Left", 10}, {"Top", 10}, {"Width", 190}, {"Height", 22}});
        field = window->AddControl<fw::EditField>("EditField2", {{"Left", 210}, {"Top", 10}, {"Width", 190}, {"Height", 22}});
        list = window->AddControl<fw::Listbox>("ListBox1", {{"Left", 10}, {"Top", 40}, {"Width", 400}, {"Height", 120},
                                                            {"ColumnCount", 3}, {"ColumnWidths", "28,150,*"},
                                                            {"HasHeading", true}, {"SelectionType", 1}});
        list->SetHeading(0, "Open");
        list->SetHeading(1, "Title");
        list->SetHeading(2, "Page");
        for (int i = 0; i < 3; ++i) {
            list->AddRow("");
            list->SetCell(i, 1, "Section " + std::to_string(i + 1));
            list->SetCell(i, 2, std::to_string(i + 1));
        }
        window->Show();
    }

    fw::qt::QtListboxTable* Table() {
        auto* view = static_cast<fw::qt::QtListboxView*>(backend->ViewOf(*window)->ViewOf(*list));
        return view->Table();
    }
    // The list's rectangle of the window, grabbed.
    QImage Shot() { return WidgetOf(*list)->grab().toImage(); }

    static bool Near(QColor a, QColor b, int tolerance = 40) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
    }

    fw::Ref<fw::Window> window;
    fw::Ref<fw::EditField> field;
    fw::Ref<fw::Listbox> list;
};

TEST_F(QtListboxLookTest, AHeadingWiderThanItsColumnEndsInAnEllipsis) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    QHeaderView* header = Table()->horizontalHeader();
    const QImage image = header->grab().toImage();
    // Column 0 is 28 pixels: "Open" does not fit. Cut in the middle it would leave ink at both
    // of the label's edges; elided, the label starts at the label's left margin.
    const QFontMetrics metrics(header->font());
    ASSERT_GT(metrics.horizontalAdvance("Open"), 28 - 8);
    const QColor background = image.pixelColor(header->sectionPosition(0) + 2, 2);
    int firstInk = -1;
    int lastInk = -1;
    for (int x = header->sectionPosition(0) + 1; x < header->sectionPosition(0) + 27; ++x) {
        for (int y = 3; y < image.height() - 3; ++y) {
            if (!Near(image.pixelColor(x, y), background, 120)) {
                if (firstInk < 0) firstInk = x;
                lastInk = x;
                break;
            }
        }
    }
    ASSERT_GE(firstInk, 0) << "something is written";
    EXPECT_GE(firstInk, header->sectionPosition(0) + 3) << "the text starts inside its margin, not cut at the edge";
    EXPECT_LE(lastInk, header->sectionPosition(0) + 25) << "and ends inside it";
}

TEST_F(QtListboxLookTest, TheHeadingBandRunsToTheEdgeWhenTheColumnsEndShort) {
    list->SetColumnWidths("28,150,100");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    QHeaderView* header = Table()->horizontalHeader();
    const QImage image = header->grab().toImage();
    const int end = header->sectionPosition(2) + header->sectionSize(2);
    ASSERT_LT(end + 20, image.width());
    // Rows 2 and height - 2: the band's shading and its bottom edge, as in a heading.
    for (int y : {2, image.height() - 1}) {
        const QColor inSection = image.pixelColor(header->sectionPosition(2) + 5, y);
        const QColor beyond = image.pixelColor(end + 10, y);
        EXPECT_TRUE(Near(inSection, beyond, 12)) << "row " << y << ": " << inSection.name().toStdString() << " in a heading, "
                                                 << beyond.name().toStdString() << " beyond the last";
    }
}

TEST_F(QtListboxLookTest, ColumnsAndSelectionReachTheRightEdgeUntilTheScrollBarShows) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    list->SetSelected(1, true);
    auto lastColumnRight = [&] { return table->columnViewportPosition(2) + table->columnWidth(2); };
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    EXPECT_EQ(lastColumnRight(), table->viewport()->width());
    QImage image = table->viewport()->grab().toImage();
    const int rowY = table->rowViewportPosition(1) + 3;
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_TRUE(Near(image.pixelColor(table->viewport()->width() - 1, rowY), highlight, 10))
        << "the selection reaches the edge";

    for (int i = 0; i < 10; ++i) list->AddRow("more");
    ASSERT_TRUE(list->VerticalScrollBarShown());
    ASSERT_TRUE(WaitFor([&] { return table->verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(table->verticalScrollBar()->width(), fw::Listbox::ScrollBarWidth);
    EXPECT_EQ(lastColumnRight(), table->viewport()->width()) << "the columns end where the bar begins";
    EXPECT_EQ(table->viewport()->width(), list->Width() - 2 - fw::Listbox::ScrollBarWidth);
}

TEST_F(QtListboxLookTest, TheFrameIsTheStylesAsTheEditFieldsIs) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    ASSERT_FALSE(WidgetOf(*field)->hasFocus()) << "compared with a field that shows no focus";
    const QImage listImage = Shot();
    const QImage fieldImage = WidgetOf(*field)->grab().toImage();
    // The middle of the top edge, away from rounded corners.
    const QColor listFrame = listImage.pixelColor(listImage.width() / 2, 0);
    const QColor fieldFrame = fieldImage.pixelColor(fieldImage.width() / 2, 0);
    EXPECT_TRUE(Near(listFrame, fieldFrame, 60)) << listFrame.name().toStdString() << " against the field's "
                                                 << fieldFrame.name().toStdString();
    EXPECT_FALSE(Near(listFrame, Qt::black, 60)) << "not a black line";
    EXPECT_EQ(Table()->frameWidth(), 1) << "one pixel, as the model's border";
}

TEST_F(QtListboxLookTest, SelectedRowsShowTheirTextInTheHighlightedTextColour) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    list->SetSelected(0, true);
    const QImage image = table->viewport()->grab().toImage();
    const QColor highlightedText = QApplication::palette().color(QPalette::HighlightedText);
    const QColor text = QApplication::palette().color(QPalette::Text);
    auto inkIn = [&](int row, QColor colour) {
        int count = 0;
        const int left = table->columnViewportPosition(1);
        for (int x = left; x < left + table->columnWidth(1); ++x)
            for (int y = table->rowViewportPosition(row); y < table->rowViewportPosition(row) + table->rowHeight(row); ++y)
                if (Near(image.pixelColor(x, y), colour, 30)) ++count;
        return count;
    };
    EXPECT_GT(inkIn(0, highlightedText), 10) << "the selected row's text";
    EXPECT_EQ(inkIn(0, text), 0) << "no dark text on the highlight";
    EXPECT_GT(inkIn(1, text), 10) << "an unselected row keeps the text colour";
    SaveScreenshot(WidgetOf(*window), "list-look");
}

// Columns as wide as the whole list, as a settings list has them: the frame covers the last
// column's right end, where an owner draws its "..." of three two-pixel dots.
TEST_F(QtListboxLookTest, DotsAtTheEndOfALastColumnUnderTheFrameStayClearOfIt) {
    list->SetHasHeading(false);
    list->SetColumnWidths("300,90,10");
    for (int row = 0; row < list->ListCount(); ++row) list->SetCell(row, 2, "");
    list->CellBackgroundPaint = [](const fw::Ref<fw::Graphics>& g, int row, int column) {
        if (row != 0 || column != 2) return false;
        g->SetForeColor(fw::RGB(0, 0, 0));
        for (int x : {0, 3, 6}) g->FillRect(x, 5, 2, 2);
        return true;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    ASSERT_EQ(table->viewport()->width(), 398) << "the frame takes two of the columns' 400 pixels";
    table->viewport()->update();
    const QImage image = table->grab().toImage();
    const QPoint origin = table->viewport()->pos();
    const int frameX = origin.x() + table->viewport()->width();
    const int dotY = origin.y() + table->rowViewportPosition(0) + 5;
    std::string ink;  // the pixels of the dots' row from 12 left of the frame to the frame, '#' = dark
    for (int x = frameX - 12; x < frameX; ++x) ink += Near(image.pixelColor(x, dotY), Qt::black, 120) ? '#' : '.';
    EXPECT_EQ(std::count(ink.begin(), ink.end(), '#'), 6) << ink << ": all three dots show";
    EXPECT_NE(ink.find("##.##.##"), std::string::npos) << ink;
    EXPECT_EQ(ink.back(), '.') << ink << ": a blank pixel between the last dot and the frame";
    SaveScreenshot(WidgetOf(*window), "list-look-end-mark");
}

// A cell's text too long for its column ends in an ellipsis inside the column, not in half a
// letter at its edge: drawn in full blocks, a cut text would leave ink in the column's last pixels.
TEST_F(QtListboxLookTest, TextTooLongForItsCellEndsInAnEllipsis) {
    const std::string blocks = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "\xE2\x96\x88";  // U+2588 FULL BLOCK
        return text;
    }();
    list->SetCell(0, 1, blocks);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    table->viewport()->update();
    const QImage image = table->viewport()->grab().toImage();
    const int left = table->columnViewportPosition(1);
    const int right = left + table->columnWidth(1);  // the first pixel past the column
    const int top = table->rowViewportPosition(0);
    auto inkInColumn = [&](int x) {
        for (int y = top; y < top + table->rowHeight(0); ++y)
            if (Near(image.pixelColor(x, y), Qt::black, 120)) return true;
        return false;
    };
    ASSERT_TRUE(inkInColumn(left + 10)) << "the text is drawn";
    EXPECT_FALSE(inkInColumn(right - 1)) << "nothing cut at the column's edge";
    int dotColumns = 0;  // the ellipsis: ink in few pixel columns just before the edge
    for (int x = right - 16; x < right; ++x) dotColumns += inkInColumn(x) ? 1 : 0;
    EXPECT_GT(dotColumns, 0) << "an ellipsis ends the text";
    EXPECT_LT(dotColumns, 14) << "not solid blocks up to the edge";
}

}  // namespace

// Labels right-aligned as the information list's keys, and a centred column: a text too long for
// its cell starts at the cell's margin and ends in an ellipsis, as a left-aligned one does, rather
// than running out of the cell's left edge with its first letter cut in half. Drawn in full
// blocks, a text cut at the left edge leaves ink in the cell's first pixels.
TEST_F(QtListboxLookTest, LongRightAlignedAndCentredTextsEndInAnEllipsisToo) {
    const std::string blocks = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "\xE2\x96\x88";  // U+2588 FULL BLOCK
        return text;
    }();
    list->SetHasHeading(false);
    list->SetColumnWidths("120,170,*");
    list->SetColumnAlignment(0, fw::Listbox::AlignRight);
    list->SetColumnAlignment(2, fw::Listbox::AlignCenter);
    list->DeleteAllRows();
    list->AddRow({"Title:", "Report", "Decimal"});
    list->AddRow({"UserNameThatOverflows:", "Accounts", "Letters, then a long suffix"});
    list->AddRow({blocks, "", blocks});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    table->viewport()->update();
    const QImage image = table->viewport()->grab().toImage();
    const int top = table->rowViewportPosition(2);
    auto ink = [&](int x) {
        for (int y = top; y < top + table->rowHeight(2); ++y)
            if (Near(image.pixelColor(x, y), Qt::black, 120)) return true;
        return false;
    };
    for (int column : {0, 2}) {
        const int left = table->columnViewportPosition(column);
        const int right = left + table->columnWidth(column);  // the first pixel past the cell
        ASSERT_TRUE(ink(left + 10)) << "column " << column << ": the text is drawn";
        EXPECT_FALSE(ink(left) || ink(left + 1)) << "column " << column << ": the text starts inside the cell";
        EXPECT_FALSE(ink(right - 1)) << "column " << column << ": nothing cut at the right edge";
        int dotColumns = 0;
        for (int x = right - 16; x < right; ++x) dotColumns += ink(x) ? 1 : 0;
        EXPECT_GT(dotColumns, 0) << "column " << column << ": an ellipsis ends the text";
        EXPECT_LT(dotColumns, 14) << "column " << column << ": not solid blocks up to the edge";
    }
    SaveScreenshot(WidgetOf(*window), "list-long-right-aligned");
}

// An in-place editor aligns its text as its cell does, so that the text stays where it was when
// editing starts and ends: the ink of the cell's text and of the editor's lie within a few pixels.
TEST_F(QtListboxLookTest, AnEditorAlignsItsTextAsItsCellDoes) {
    list->SetColumnType(1, fw::Listbox::TypeEditable);
    list->SetColumnType(2, fw::Listbox::TypeEditable);
    list->SetColumnAlignment(2, fw::Listbox::AlignRight);
    list->SetCellAlignment(1, 1, fw::Listbox::AlignCenter);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    auto* view = static_cast<fw::qt::QtListboxView*>(backend->ViewOf(*window)->ViewOf(*list));
    // The first and last pixel columns with dark ink in the cell's rectangle.
    auto inkSpan = [&](int row, int column) {
        const QImage image = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(table->model()->index(row, column));
        int first = -1;
        int last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (Near(image.pixelColor(x, y), Qt::black, 150)) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    const struct {
        const char* name;
        int row;
        int column;
        Qt::Alignment expected;
    } cases[] = {
        {"left", 0, 1, Qt::AlignLeft},
        {"right", 0, 2, Qt::AlignRight},
        {"centred", 1, 1, Qt::AlignHCenter},
    };
    for (const auto& c : cases) {
        list->CommitEdit();
        table->viewport()->update();
        const auto [cellFirst, cellLast] = inkSpan(c.row, c.column);
        ASSERT_GE(cellFirst, 0) << c.name << ": the cell shows its text";
        list->EditCell(c.row, c.column);
        ASSERT_TRUE(WaitFor([&] { return view->Editor() != nullptr && view->Editor()->isVisible(); })) << c.name;
        EXPECT_EQ(view->Editor()->alignment() & Qt::AlignHorizontal_Mask, c.expected) << c.name;
        // As editing starts: the whole text selected.
        if (c.expected == Qt::AlignRight) SaveScreenshot(WidgetOf(*window), "list-editor-right-aligned");
        // The text unselected, so that it shows in its own colour; the caret stands at its end.
        list->ActiveCell()->SetSelStart(static_cast<int>(list->Cell(c.row, c.column).size()));
        const auto [editorFirst, editorLast] = inkSpan(c.row, c.column);
        ASSERT_GE(editorFirst, 0) << c.name << ": the editor shows the text";
        // The caret adds a pixel or two at the text's end.
        EXPECT_LE(std::abs(editorFirst - cellFirst), 2) << c.name << ": the text's start moved from " << cellFirst
                                                        << " to " << editorFirst;
        EXPECT_LE(std::abs(editorLast - cellLast), 4) << c.name << ": the text's end moved from " << cellLast << " to "
                                                      << editorLast;
    }
}

// A disabled list, as the bookmark list is while a folder is watched: a selected row shows the
// palette's disabled highlight with its disabled highlighted-text colour, whether the list or its
// owner fills the highlight, and a ticked check box looks as the style draws a disabled one.
TEST_F(QtListboxLookTest, ADisabledListShowsTheStylesDisabledHighlightAndCheckBoxes) {
    list->SetColumnType(0, fw::Listbox::TypeCheckbox);
    list->SetCellCheck(0, 0, true);
    list->SetCellCheck(1, 0, true);
    list->SetSelected(1, true);
    list->SetEnabled(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    fw::qt::QtListboxTable* table = Table();
    const QPalette palette = QApplication::palette();
    const QColor disabledHighlight = palette.color(QPalette::Disabled, QPalette::Highlight);
    const QColor disabledHighlightedText = palette.color(QPalette::Disabled, QPalette::HighlightedText);
    ASSERT_FALSE(Near(disabledHighlight, palette.color(QPalette::Active, QPalette::Highlight), 10))
        << "the style tells the two apart";

    const struct {
        const char* name;
        bool ownerFillsTheHighlight;
    } cases[] = {{"the list's highlight", false}, {"the owner's highlight", true}};
    for (const auto& c : cases) {
        if (c.ownerFillsTheHighlight) {
            list->CellBackgroundPaint = [this](const fw::Ref<fw::Graphics>& g, int row, int) {
                if (list->Selected(row)) {
                    g->SetForeColor(fw::HighlightColor());
                    g->FillRect(-1, -1, g->Width() + 2, g->Height() + 2);
                }
                return true;
            };
        }
        table->viewport()->update();
        const QImage image = table->viewport()->grab().toImage();
        const QRect title = table->visualRect(table->model()->index(1, 1));
        const QColor fill = image.pixelColor(title.right() - 5, title.center().y());
        EXPECT_TRUE(Near(fill, disabledHighlight, 10))
            << c.name << ": " << fill.name().toStdString() << ", expected " << disabledHighlight.name().toStdString();
        int textPixels = 0;
        for (int x = title.left(); x < title.left() + 80; ++x)
            for (int y = title.top(); y <= title.bottom(); ++y)
                if (Near(image.pixelColor(x, y), disabledHighlightedText, 30)) ++textPixels;
        EXPECT_GT(textPixels, 10) << c.name << ": the text in the disabled highlighted-text colour";
    }

    // The ticked box of the unselected row, against the style's own disabled and enabled boxes
    // drawn over the same background.
    const QImage image = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    const fw::Listbox::Rect bounds = list->CheckBoxBounds(0, 0);
    const QRect box(cell.left() + bounds.left, cell.top() + bounds.top, bounds.width, bounds.height);
    const QColor background = image.pixelColor(cell.right() - 1, cell.top() + 1);
    auto styleBox = [&](bool enabled) {
        QImage reference(box.size(), QImage::Format_ARGB32_Premultiplied);
        reference.fill(background);
        QStyleOptionButton option;
        option.rect = QRect(QPoint(0, 0), box.size());
        option.state = QStyle::State_Active | QStyle::State_On | (enabled ? QStyle::State_Enabled : QStyle::State_None);
        option.palette = palette;
        option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
        QPainter painter(&reference);
        table->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, table);
        return reference;
    };
    auto distance = [&](const QImage& reference) {
        long sum = 0;
        for (int x = 0; x < box.width(); ++x)
            for (int y = 0; y < box.height(); ++y) {
                const QColor a = image.pixelColor(box.left() + x, box.top() + y);
                const QColor b = reference.pixelColor(x, y);
                sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        return sum;
    };
    const long toDisabled = distance(styleBox(false));
    const long toEnabled = distance(styleBox(true));
    EXPECT_LT(toDisabled, toEnabled) << "the box looks disabled: " << toDisabled << " from the style's disabled box, "
                                     << toEnabled << " from its enabled one";
    SaveScreenshot(WidgetOf(*window), "list-disabled");
}
