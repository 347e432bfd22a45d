// Settings rows: the list's own set-up when it opens, the cells each row type gets, type and
// state changes, groups, help texts, the key lookup and the column layout.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"
#include "support/RepaintCounter.h"

namespace quillark {
namespace {

using fw::Listbox;

class PropertyRowsTest : public ::testing::Test {
protected:
    test::RepaintCounter view;  // outlives the windows the session closes
    fw::HeadlessSession session;

    fw::Ref<test::PanelWindow> panel = test::OpenPanel();
    PropertyListBox& list = *panel->list;

    // Attaches the counter only for the length of the action and resets it first, so the count
    // holds only the repaints that action caused; detaching afterwards keeps later calls out of
    // it.
    int Repaints(const std::function<void()>& action) {
        list.SetView(&view);
        view.repaints = 0;
        action();
        list.SetView(nullptr);
        return view.repaints;
    }
};

TEST_F(PropertyRowsTest, OpenSetsTheListUpBeforeTheOwnersRowsAndLaysOutColumnsAfterThem) {
    // Filled in from inside the owner's callback; "unset" tells a callback that never ran apart
    // from one that saw empty widths.
    int columnsSeenByOwner = 0;
    int rowHeightSeenByOwner = 0;
    fw::String widthsSeenByOwner = "unset";
    auto seen = test::OpenPanel([&](PropertyListBox& l) {
        columnsSeenByOwner = l.ColumnCount();
        rowHeightSeenByOwner = l.rowHeight;
        widthsSeenByOwner = l.ColumnWidths();
        test::FillSample(l);
    });
    PropertyListBox& opened = *seen->list;
    // Five columns: a zero-width key column, the label, the value, the arrow and the ellipsis.
    EXPECT_EQ(columnsSeenByOwner, 5);
    EXPECT_EQ(rowHeightSeenByOwner, 17) << "font size 12 + 5";
    EXPECT_EQ(widthsSeenByOwner, "") << "the columns are laid out after the owner's rows";
    // For 481 pixels, 481 - 10 - 10 = 461 remain for label and value; 50% of 461 gives a value
    // width of 230 and a label of 461 - 230 = 231, which is also where the value column starts.
    EXPECT_EQ(opened.ColumnWidths(), "0,231,230,10,10");
    EXPECT_EQ(opened.valColLeft, 231);
    EXPECT_TRUE(opened.valColWidthIsPercent) << "the form's False is replaced when the list opens";
    EXPECT_EQ(opened.valColWidth, 50);
    EXPECT_EQ(opened.scrollbarwidth, 16);
    EXPECT_EQ(opened.menuUpdateRow, -1);
    EXPECT_EQ(opened.curEditRow, -1);
    EXPECT_EQ(opened.DefaultRowHeight(), 17);
    // Twelve rows of 17 pixels.
    EXPECT_EQ(opened.Height(), 17 * 12) << "the owner sized the list from rowHeight";
    EXPECT_FALSE(opened.HasHeading());
    EXPECT_FALSE(opened.EnableDrag());
    EXPECT_FALSE(opened.EnableDragReorder());
    EXPECT_FALSE(opened.UseFocusRing());
    EXPECT_EQ(opened.ColumnAlignment(1), Listbox::AlignRight);
    EXPECT_EQ(opened.ColumnAlignment(2), Listbox::AlignLeft);
    EXPECT_EQ(opened.ColumnType(1), Listbox::TypeNormal);
}

TEST_F(PropertyRowsTest, ColumnLayoutFollowsTheValueWidthAndKeepsTenPixelsForTheLabel) {
    struct Case {
        int width;
        bool scrollBar;
        int valueWidth;
        bool percent;
        const char* widths;
        int valColLeft;
    };
    // With a scroll bar 481 - 16 - 20 = 445 remain, half is 222 and the label takes 223; when the
    // label would drop below 10 it is held at 10 and the value gets the rest, as in 25 wide: 5
    // remain, so the value is 5 - 10 = -5.
    const std::vector<Case> cases = {
        {481, false, 50, true, "0,231,230,10,10", 231},
        {481, true, 50, true, "0,223,222,10,10", 223},    // 16 more for the scroll bar
        {481, false, 100, true, "0,10,451,10,10", 10},    // the label keeps 10 pixels
        {481, false, 120, false, "0,341,120,10,10", 341},
        {481, false, 900, false, "0,10,451,10,10", 10},   // wider than the list
        {481, false, 0, true, "0,461,0,10,10", 461},
        {25, false, 50, true, "0,10,-5,10,10", 10},       // narrower than the fixed columns
    };
    for (const Case& c : cases) {
        list.SetWidth(c.width);
        list.SetScrollBarVertical(c.scrollBar);
        list.SetValueColumnWidth(c.valueWidth, c.percent);
        EXPECT_EQ(list.ColumnWidths(), c.widths) << c.width << " wide, " << c.valueWidth << (c.percent ? "%" : "px");
        EXPECT_EQ(list.valColLeft, c.valColLeft) << c.width << " wide, " << c.valueWidth;
    }
    // Restores the first layout, then changes only the width to show that no new layout follows.
    list.SetWidth(481);
    list.SetScrollBarVertical(false);
    list.SetValueColumnWidth(50, true);
    list.SetWidth(600);
    EXPECT_EQ(list.ColumnWidths(), "0,231,230,10,10") << "a new width alone lays nothing out again";
}

TEST_F(PropertyRowsTest, EachRowTypeSetsUpItsValueCell) {
    EXPECT_EQ(list.CellType(test::kText, 2), Listbox::TypeEditable);
    EXPECT_EQ(list.CellType(test::kOffText, 2), Listbox::TypeNormal) << "disabled text is not editable";
    EXPECT_EQ(list.CellType(test::kCombo, 2), Listbox::TypeEditable);
    EXPECT_EQ(list.CellType(test::kCheck, 2), Listbox::TypeCheckbox);
    for (int row : {test::kMenu, test::kReadOnly, test::kPlain}) EXPECT_EQ(list.CellType(row, 2), Listbox::TypeNormal);

    // A header: bold label and value, the label on the left, rules above and below columns 1 to 4.
    EXPECT_TRUE(list.CellBold(test::kHeader, 1));
    EXPECT_TRUE(list.CellBold(test::kHeader, 2));
    EXPECT_EQ(list.CellAlignment(test::kHeader, 1), Listbox::AlignLeft);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(list.CellBorderTop(test::kHeader, c), Listbox::BorderThinSolid) << c;
        EXPECT_EQ(list.CellBorderBottom(test::kHeader, c), Listbox::BorderThinSolid) << c;
    }
    // Column 0 keeps its default border; only columns 1 to 4 get rules.
    EXPECT_EQ(list.CellBorderTop(test::kHeader, 0), Listbox::BorderDefault);
    EXPECT_FALSE(list.CellBold(test::kText, 1));

    // Per-row arrays: one element per row, the first row in element 0.
    EXPECT_EQ(list.types.size(), static_cast<std::size_t>(list.ListCount()));
    EXPECT_EQ(list.states.size(), list.types.size());
    EXPECT_EQ(list.valLists.size(), list.types.size());
    EXPECT_EQ(list.helps.size(), list.types.size());
    EXPECT_EQ(list.types[0], PropertyListBox::TypeGroup);
    EXPECT_EQ(list.types[1], PropertyListBox::TypeEditableText);
    EXPECT_EQ(list.valLists[test::kMenu], "0;90;180;270;Don't Change");
    EXPECT_EQ(list.Cell(test::kText, 0), "outputname");
    EXPECT_EQ(list.Cell(test::kText, 1), "Output name:");
    EXPECT_EQ(list.Cell(test::kText, 2), "$F");

    // An unknown type code is stored and gets no set-up.
    list.AddProperty("odd", "Odd:", 9, "v", true);
    EXPECT_EQ(list.types.back(), 9);
    EXPECT_EQ(list.CellType(list.LastIndex(), 2), Listbox::TypeDefault);
}

TEST_F(PropertyRowsTest, CheckBoxRowsAreTickedByTheFiveTrueWordsInAnyCase) {
    // Only the exact words "1", "yes", "t", "true" and "y" tick the box, in any case; surrounding
    // spaces or any other word leave it clear.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true},   {"yes", true},  {"YES", true}, {"t", true},   {"True", true}, {"y", true},
        {"0", false},  {"", false},    {"on", false}, {"X", false},  {" 1", false},  {"yes ", false},
        {"no", false}, {"false", false},
    };
    for (const auto& [value, ticked] : cases) {
        // Each case adds a new row, so `LastIndex` is the row under test.
        list.AddProperty("box", "Box", PropertyListBox::TypeCheckBox, value, true);
        const int r = list.LastIndex();
        EXPECT_EQ(list.CellCheck(r, 2), ticked) << "\"" << value << "\"";
        EXPECT_EQ(list.Cell(r, 2), value) << "the value text stays as passed";
    }
}

TEST_F(PropertyRowsTest, HeadersOfTheAlternativeLookHaveNoRulesUntilSetTypeMakesThemHeaders) {
    auto fancy = test::OpenPanel([](PropertyListBox& l) {
        l.useFancyDisplay = true;
        l.AddProperty("grp", "Group", PropertyListBox::TypeGroup, "", true);
    });
    PropertyListBox& l = *fancy->list;
    // Added in the alternative look, a header is bold but has no rules; `SetType` gives it rules
    // above and below.
    EXPECT_EQ(l.CellBorderTop(0, 1), Listbox::BorderDefault);
    EXPECT_TRUE(l.CellBold(0, 1));
    l.SetType("grp", PropertyListBox::TypeGroup);
    EXPECT_EQ(l.CellBorderTop(0, 1), Listbox::BorderThinSolid);
    EXPECT_EQ(l.CellBorderBottom(0, 4), Listbox::BorderThinSolid);
}

TEST_F(PropertyRowsTest, SetTypeRedoesTheCellButKeepsBoldAlignmentValueAndState) {
    // A header turned into editable text: rules go, bold and left alignment stay.
    EXPECT_EQ(Repaints([&] { list.SetType("io", PropertyListBox::TypeEditableText); }), 1);
    EXPECT_EQ(list.types[test::kHeader], PropertyListBox::TypeEditableText);
    EXPECT_EQ(list.CellBorderTop(test::kHeader, 2), Listbox::BorderNone);
    EXPECT_EQ(list.CellBorderBottom(test::kHeader, 3), Listbox::BorderNone);
    EXPECT_TRUE(list.CellBold(test::kHeader, 1));
    EXPECT_EQ(list.CellAlignment(test::kHeader, 1), Listbox::AlignLeft);
    EXPECT_EQ(list.CellType(test::kHeader, 2), Listbox::TypeEditable) << "the header row was enabled";

    // "afterfldr" is the disabled text row; as a combo it still does not become editable.
    list.SetType("afterfldr", PropertyListBox::TypeCombo);
    EXPECT_EQ(list.CellType(test::kOffText, 2), Listbox::TypeNormal) << "disabled: not editable";

    list.SetType("outputname", PropertyListBox::TypePlain);
    EXPECT_EQ(list.CellType(test::kText, 2), Listbox::TypeEditable) << "type 6 keeps the cell's type";
    EXPECT_EQ(list.Cell(test::kText, 2), "$F");

    // A check box takes its mark from the value the row holds now.
    list.SetProperty("note", "Yes");
    list.SetType("note", PropertyListBox::TypeCheckBox);
    EXPECT_EQ(list.CellType(test::kPlain, 2), Listbox::TypeCheckbox);
    EXPECT_TRUE(list.CellCheck(test::kPlain, 2));
    EXPECT_TRUE(list.GetState("note"));

    // An unknown key changes nothing and repaints nothing.
    EXPECT_EQ(Repaints([&] { list.SetType("nosuchkey", 0); }), 0);
}

TEST_F(PropertyRowsTest, SetStateSwitchesOnlyTextCellsAndLeavesTheRowUnselected) {
    list.SetListIndex(test::kText);
    // Keys match without regard to case; turning the row off also removes its selection.
    EXPECT_EQ(Repaints([&] { list.SetState("OUTPUTNAME", false); }), 1);
    EXPECT_FALSE(list.GetState("outputname"));
    EXPECT_EQ(list.CellType(test::kText, 2), Listbox::TypeNormal);
    EXPECT_FALSE(list.Selected(test::kText));
    list.SetState("outputname", true);
    EXPECT_EQ(list.CellType(test::kText, 2), Listbox::TypeEditable);

    list.SetState("recursefldr", false);
    list.SetState("pagerot", false);
    EXPECT_EQ(list.CellType(test::kCheck, 2), Listbox::TypeCheckbox) << "only the state changes";
    EXPECT_EQ(list.CellType(test::kMenu, 2), Listbox::TypeNormal);
    EXPECT_FALSE(list.GetState("recursefldr"));

    // An unknown key reads as disabled.
    EXPECT_FALSE(list.GetState("nosuchkey"));
    EXPECT_EQ(Repaints([&] { list.SetState("nosuchkey", true); }), 0);
    EXPECT_TRUE(panel->changes.empty()) << "no row operation raises PropertyChanged";
}

TEST_F(PropertyRowsTest, SetGroupStateReachesTheRowsUpToTheNextHeader) {
    list.SetGroupState("io", false);
    // Every row from the header up to, but not including, the next header is turned off, the
    // header itself included.
    for (int r = test::kHeader; r < test::kHeader2; ++r) EXPECT_FALSE(list.states[r]) << r;
    // The next header and the rows under it keep their state.
    EXPECT_TRUE(list.GetState("other"));
    EXPECT_TRUE(list.GetState("transdur"));
    EXPECT_EQ(list.CellType(test::kText, 2), Listbox::TypeNormal);

    // The last header reaches to the end of the list.
    list.SetGroupState("other", false);
    EXPECT_FALSE(list.GetState("transdur"));

    // A header directly followed by another header changes alone.
    auto two = test::OpenPanel([](PropertyListBox& l) {
        l.AddProperty("a", "A", PropertyListBox::TypeGroup, "", true);
        l.AddProperty("b", "B", PropertyListBox::TypeGroup, "", true);
        l.AddProperty("c", "C", PropertyListBox::TypeEditableText, "", true);
    });
    two->list->SetGroupState("a", false);
    // The range ends at the second header, so only "a" changes and "b" and its row "c" stay on.
    EXPECT_EQ(two->list->states, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(panel->changes.empty());
}

TEST_F(PropertyRowsTest, LabelsAndHelpTexts) {
    // `SetDescription` changes the label without a repaint, whereas `SetText` repaints once.
    EXPECT_EQ(Repaints([&] { list.SetDescription("outputname", "Name:"); }), 0);
    EXPECT_EQ(list.Cell(test::kText, 1), "Name:");
    EXPECT_EQ(Repaints([&] { list.SetText("outputname", "Output:"); }), 1);
    EXPECT_EQ(list.Cell(test::kText, 1), "Output:");
    EXPECT_EQ(list.Cell(test::kText, 2), "$F") << "SetText sets the label, not the value";

    // An empty key sets the list-wide help instead of a row's.
    list.SetHelp("", "Settings of this workflow");
    EXPECT_EQ(list.defaultHelp, "Settings of this workflow");
    list.SetHelp("pagerot", "Turns every page");
    EXPECT_EQ(list.helps[test::kMenu], "Turns every page");
    const std::vector<fw::String> before = list.helps;
    // An unknown key changes neither the per-row helps nor the list-wide one.
    list.SetHelp("nosuchkey", "lost");
    EXPECT_EQ(list.helps, before);
    EXPECT_EQ(list.defaultHelp, "Settings of this workflow");
}

TEST_F(PropertyRowsTest, KeysMatchWithoutCaseAndTheFirstOfTwoRowsWins) {
    // Both rows are added after the sample rows, so the sample's "outputname" row comes first.
    list.AddProperty("Café", "Café:", PropertyListBox::TypeEditableText, "crème", true);
    list.AddProperty("outputname", "Second:", PropertyListBox::TypeEditableText, "second", true);
    // The lookup stops at the first row whose key matches.
    EXPECT_EQ(list.GetProperty("OutputName"), "$F");
    EXPECT_EQ(list.GetProperty("CAFÉ"), "crème") << "letters beyond ASCII compare upper-cased";
    list.SetState("OUTPUTNAME", false);
    EXPECT_FALSE(list.states[test::kText]);
    EXPECT_TRUE(list.states.back()) << "the second row of the key is never reached";
    // `SetDescription` also reaches only the first matching row.
    list.SetDescription("outputname", "First:");
    EXPECT_EQ(list.Cell(list.LastIndex(), 1), "Second:");
}

}  // namespace
}  // namespace quillark
