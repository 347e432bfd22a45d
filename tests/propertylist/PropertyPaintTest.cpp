// Painting a settings list, checked on the recording graphics: header bands, the menu arrow and
// the ellipsis dots per row type, dimmed disabled rows and lists, no selection highlight, no
// "1"/"0" behind check boxes, and the alternative look.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/SystemColors.h"
#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"

namespace quillark {
namespace {

using Op = fw::Graphics::Op;

// Colours the paint code is expected to use: black for enabled text and marks, mid grey for
// anything dimmed, whether by its own row or by the whole list.
const fw::Color kBlack = fw::RGB(0, 0, 0);
const fw::Color kDimmed = fw::RGB(128, 128, 128);

// Keeps the recorded calls of one kind in painting order, so element 0 is the first call of that
// kind the cell made.
std::vector<fw::Graphics::Call> CallsOf(const fw::Ref<fw::Graphics>& g, Op op) {
    std::vector<fw::Graphics::Call> found;
    for (const auto& call : g->Calls())
        if (call.op == op) found.push_back(call);
    return found;
}

// One line per call: what, where, in which colour, with which text.
std::string Describe(const fw::Ref<fw::Graphics>& g) {
    std::string text;
    for (const auto& call : g->Calls()) {
        // The op is written as its integer value; two descriptions are equal only when every call
        // matches in order, kind, colour, coordinates, text and boldness.
        text += std::to_string(static_cast<int>(call.op)) + " #" + std::to_string(call.color.red) + "," +
                std::to_string(call.color.green) + "," + std::to_string(call.color.blue);
        for (int v : call.coords) text += " " + std::to_string(v);
        text += " '" + call.text + "'" + (call.bold ? " bold" : "") + "\n";
    }
    return text;
}

// Members initialise in declaration order, so the headless session exists before the panel opens,
// and the panel is released before the session goes.
class PropertyPaintTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    fw::Ref<test::PanelWindow> panel = test::OpenPanel();
    // A reference into the panel's list; it stays valid only while `panel` holds the window.
    PropertyListBox& list = *panel->list;
};

TEST_F(PropertyPaintTest, HeadersAreABandAcrossEveryColumnWithNoMarks) {
    // Giving the header row a value list checks that a menu list alone does not bring up an arrow
    // on a header.
    list.SetMenuList("io", "a;b");
    // Columns 1 to 4 are the visible ones; column 0 is the key column, laid out zero pixels wide.
    for (int column = 1; column <= 4; ++column) {
        auto g = list.PaintCell(test::kHeader, column);
        ASSERT_FALSE(g->Calls().empty());
        const auto& band = g->Calls().front();
        EXPECT_EQ(band.op, Op::FillRect) << column;
        EXPECT_EQ(band.color, fw::DarkTingeColor()) << column;
        // The band spans the whole cell width and the 17-pixel default row height.
        EXPECT_EQ(band.coords, (std::vector<int>{0, 0, g->Width(), 17})) << column;
        EXPECT_TRUE(CallsOf(g, Op::FillPolygon).empty()) << column;
        // Exactly one fill means only the band; dots would add three more rectangles.
        EXPECT_EQ(CallsOf(g, Op::FillRect).size(), 1u) << "no dots, column " << column;
    }
    auto label = CallsOf(list.PaintCell(test::kHeader, 1), Op::DrawString);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "Input");
    EXPECT_TRUE(label[0].bold);
    EXPECT_EQ(label[0].color, kBlack);
}

TEST_F(PropertyPaintTest, EachRowTypeShowsItsOwnMarks) {
    struct Case {
        int row;
        bool arrow;
        bool dots;
    };
    // The arrow is looked for in column 3 and the dots in column 4: menus get the arrow only,
    // combos get both, and text and read-only rows get the dots only.
    const std::vector<Case> cases = {
        {test::kText, false, true},  {test::kCheck, false, false},   {test::kMenu, true, false},
        {test::kCombo, true, true},  {test::kReadOnly, false, true}, {test::kPlain, false, false},
    };
    for (const Case& c : cases) {
        auto arrowCell = list.PaintCell(c.row, 3);
        auto dotsCell = list.PaintCell(c.row, 4);
        EXPECT_EQ(CallsOf(arrowCell, Op::FillPolygon).size(), c.arrow ? 1u : 0u) << "row " << c.row;
        EXPECT_EQ(CallsOf(dotsCell, Op::FillRect).size(), c.dots ? 3u : 0u) << "row " << c.row;
        // The value column paints no fill in the plain look, whatever the row type.
        EXPECT_TRUE(CallsOf(list.PaintCell(c.row, 2), Op::FillRect).empty()) << "plain background, row " << c.row;
    }
    // The shapes: a downward triangle in the middle of the 17-pixel row, three dots of two by two
    // pixels standing on the font's baseline (row 11), inside the eight pixels a bordered list
    // shows of the column.
    const auto arrow = CallsOf(list.PaintCell(test::kMenu, 3), Op::FillPolygon);
    // The points are (0,6), (8,6) and (4,10): with a 17-pixel row the middle is 17/2 = 8, the flat
    // top lies 2 above it and the tip 2 below, eight pixels wide.
    EXPECT_EQ(arrow[0].coords, (std::vector<int>{0, 6, 8, 6, 4, 10}));
    EXPECT_EQ(arrow[0].color, kBlack);
    const auto dots = CallsOf(list.PaintCell(test::kText, 4), Op::FillRect);
    // The dots step right by 3, two pixels wide with a one-pixel gap, so the last one ends at x 8.
    EXPECT_EQ(dots[0].coords, (std::vector<int>{0, 10, 2, 2}));
    EXPECT_EQ(dots[1].coords, (std::vector<int>{3, 10, 2, 2}));
    EXPECT_EQ(dots[2].coords, (std::vector<int>{6, 10, 2, 2}));
    // At 25 pixels the middle is 12, so the top moves to 10 and the tip to 14.
    list.SetDefaultRowHeight(25);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kMenu, 3), Op::FillPolygon)[0].coords, (std::vector<int>{0, 10, 8, 10, 4, 14}))
        << "the arrow follows the row's middle";
}

TEST_F(PropertyPaintTest, DisabledRowsAndDisabledListsAreDrawnDimmed) {
    // Both the label and the value of a disabled row are dimmed.
    for (int column : {1, 2}) {
        auto text = CallsOf(list.PaintCell(test::kOffMenu, column), Op::DrawString);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].color, kDimmed) << column;
    }
    EXPECT_EQ(CallsOf(list.PaintCell(test::kOffMenu, 3), Op::FillPolygon)[0].color, kDimmed);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kOffText, 4), Op::FillRect)[0].color, kDimmed);
    // An enabled row in the same list stays black, so the grey above comes from the row's state.
    EXPECT_EQ(CallsOf(list.PaintCell(test::kMenu, 1), Op::DrawString)[0].color, kBlack);

    // Disabling the list dims even enabled rows and the header's label.
    list.SetEnabled(false);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kMenu, 1), Op::DrawString)[0].color, kDimmed);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kMenu, 3), Op::FillPolygon)[0].color, kDimmed);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kText, 4), Op::FillRect)[0].color, kDimmed);
    EXPECT_EQ(CallsOf(list.PaintCell(test::kHeader, 1), Op::DrawString)[0].color, kDimmed);
}

TEST_F(PropertyPaintTest, ACheckBoxShowsNoValueTextAndASelectedRowLooksUnselected) {
    // The value text is still stored in the cell; it is only left out of the painting.
    EXPECT_TRUE(CallsOf(list.PaintCell(test::kCheck, 2), Op::DrawString).empty());
    EXPECT_EQ(CallsOf(list.PaintCell(test::kCheck, 1), Op::DrawString)[0].text, "Process subfolders");

    std::vector<std::string> before;
    // Each column is painted before the row is selected, for comparison with the same columns
    // after.
    for (int column = 1; column <= 4; ++column) before.push_back(Describe(list.PaintCell(test::kCombo, column)));
    list.SetListIndex(test::kCombo);
    // Confirms the selection took, so equal drawings show the missing highlight and not a missing
    // selection.
    ASSERT_TRUE(list.Selected(test::kCombo));
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(Describe(list.PaintCell(test::kCombo, column)), before[static_cast<std::size_t>(column) - 1]) << column;
}

TEST_F(PropertyPaintTest, RowHeightIsTakenFromThePaintedCellsAndUsedForThePointer) {
    list.SetDefaultRowHeight(20);
    list.PaintCell(test::kText, 1);
    // Painting a cell stores the height it painted with in `rowHeight`.
    EXPECT_EQ(list.rowHeight, 20);
    list.SetHelp("pagerot", "Turns every page");
    // With 20-pixel rows this point lies 18 pixels into the menu row, and the help tag found there
    // shows the hit test uses the painted height.
    list.UserMouseMove(300, 1 + test::kMenu * 20 + 18);
    EXPECT_EQ(list.HelpTag(), "Turns every page");
    // A row past the last one gets no drawing at all in the plain look.
    EXPECT_TRUE(list.PaintCell(list.ListCount() + 1, 2)->Calls().empty()) << "the blank area is left alone";
}

TEST_F(PropertyPaintTest, TheAlternativeLookShadesHeadersAndFillsRows) {
    const fw::Color back = fw::RGB(250, 240, 200);
    // The set-up callback runs before the sample rows are added, so they are created with the
    // alternative look already on.
    auto fancy = test::OpenPanel([&](PropertyListBox& l) {
        l.useFancyDisplay = true;
        l.fancyDisplayColor = fw::RGB(40, 60, 120);  // a dark band
        l.fancyBackColor = back;
        test::FillSample(l);
    });
    PropertyListBox& l = *fancy->list;

    auto header = l.PaintCell(test::kHeader, 2);
    const auto lines = CallsOf(header, Op::DrawLine);
    ASSERT_EQ(lines.size(), 20u) << "the shaded band of a 17-pixel row";
    // The shading lines start one pixel left of the cell.
    EXPECT_EQ(lines[0].coords[0], -1);
    // The first line is one step darker in each channel than the band (40,60,120).
    EXPECT_EQ(lines[0].color, fw::RGB(39, 59, 119));
    EXPECT_EQ(CallsOf(l.PaintCell(test::kHeader, 1), Op::DrawString)[0].color, fw::RGB(0, 0, 0));

    auto row = l.PaintCell(test::kMenu, 3);
    ASSERT_GE(row->Calls().size(), 2u);
    EXPECT_EQ(row->Calls()[0].op, Op::FillRect);
    EXPECT_EQ(row->Calls()[0].color, back);
    // The row's background reaches one pixel past each side of the cell, from x -1 to the width
    // plus 1, and is painted before the arrow.
    EXPECT_EQ(row->Calls()[0].coords, (std::vector<int>{-1, 0, row->Width() + 1, 17}));
    EXPECT_EQ(row->Calls()[1].op, Op::FillPolygon) << "the arrow over the background";
    // In the alternative look even the blank area below the rows is filled with the background
    // colour.
    auto blank = l.PaintCell(l.ListCount() + 2, 1);
    ASSERT_EQ(blank->Calls().size(), 1u);
    EXPECT_EQ(blank->Calls()[0].color, back);

    // Header text: black or white after the band's brightness, a quarter step back when disabled.
    struct Case {
        fw::Color band;
        bool enabled;
        int grey;
    };
    // Dimming moves the header text 64 steps away from its enabled grey: 0 becomes 64 on the dark
    // band, and 255 becomes 191 on the light one.
    const std::vector<Case> cases = {
        {fw::RGB(40, 60, 120), true, 0},
        {fw::RGB(40, 60, 120), false, 64},
        {fw::RGB(200, 220, 240), true, 255},
        {fw::RGB(200, 220, 240), false, 191},
    };
    for (const Case& c : cases) {
        l.fancyDisplayColor = c.band;
        // Switching the "io" group switches its header row too, which is what dims the header
        // text.
        l.SetGroupState("io", c.enabled);
        const auto text = CallsOf(l.PaintCell(test::kHeader, 1), Op::DrawString);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].color, fw::RGB(c.grey, c.grey, c.grey)) << c.band.red << (c.enabled ? " enabled" : " disabled");
    }
}

}  // namespace
}  // namespace quillark
