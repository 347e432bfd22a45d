// The bookmark levels: outdent and indent with their bounds, the repair after a drag and after
// loading, the indentation columns it shows, and the drags the list refuses.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/BookmarkListFixture.h"

namespace quillark {
namespace {

using namespace std::chrono_literals;

// Adds nothing to the bookmark list fixture; every helper used below comes from it.
class BookmarkLevelsTest : public test::BookmarkListFixture {};

// Outdent and Indent press bevel buttons 7 and 8 as a user would, while Repair calls
// FixBookmarkList directly.
enum class Action { Outdent, Indent, Repair };

// levels are the rows' level texts, selected the row indices chosen before the action, and
// expected the level texts afterwards joined by commas.
struct LevelCase {
    const char* name;
    std::vector<std::string> levels;
    std::vector<int> selected;
    Action action;
    std::string expected;
};

TEST_F(BookmarkLevelsTest, ButtonsAndRepairGiveTheLevelsOfTheExamples) {
    std::vector<std::string> oneToSixteen;
    // Levels 1 to 16 followed by a second 16: its upper neighbour would allow 17, so indenting row
    // 16 tests the cap at 16.
    for (int level = 1; level <= 16; ++level) oneToSixteen.push_back(std::to_string(level));
    std::vector<std::string> sixteenTwice = oneToSixteen;
    sixteenTwice.push_back("16");
    std::string sixteenTwiceText;
    for (const std::string& level : sixteenTwice) sixteenTwiceText += (sixteenTwiceText.empty() ? "" : ",") + level;

    const std::vector<LevelCase> cases = {
        {"outdent leaves the descendants, which come up only as needed", {"1", "2", "3", "3"}, {1},
         Action::Outdent, "1,1,2,3"},
        {"outdent of a level-1 row changes nothing", {"1", "1", "2"}, {1}, Action::Outdent, "1,1,2"},
        {"outdent never moves row 0", {"1", "2"}, {0}, Action::Outdent, "1,2"},
        {"indent of a run of one level", {"1", "1", "1"}, {1, 2}, Action::Indent, "1,2,2"},
        {"indent counts the row above as just changed", {"1", "2", "2"}, {1, 2}, Action::Indent, "1,2,3"},
        {"indent leaves the descendants where they are", {"1", "1", "2"}, {1}, Action::Indent, "1,2,2"},
        {"indent stops at a shallower upper neighbour", {"1", "2"}, {1}, Action::Indent, "1,2"},
        {"indent never moves row 0", {"1", "1"}, {0}, Action::Indent, "1,1"},
        {"indent stops at 16", sixteenTwice, {16}, Action::Indent, sixteenTwiceText},
        {"indent does not repair other rows", {"1", "1", "5"}, {1}, Action::Indent, "1,2,5"},
        {"repair bounds each row by its repaired upper neighbour", {"1", "4", "4", "2"}, {}, Action::Repair,
         "1,2,3,2"},
        {"repair puts row 0 at level 1", {"3", "5", "2"}, {}, Action::Repair, "1,2,2"},
        {"repair keeps levels below 1 and texts that are no number", {"1", "0", "x", "-2"}, {}, Action::Repair,
         "1,0,x,-2"},
        {"a level too large for an integer reads saturated, not wrapped", {"1", "99999999999999999999", "2"}, {},
         Action::Repair, "1,2,2"},
        {"the largest integer level plus one does not wrap", {"2147483647", "2147483647"}, {0}, Action::Outdent,
         "2147483647,2147483647"},
        {"a fraction counts as its whole number", {"1", "1.9"}, {1}, Action::Indent, "1,2"},
    };
    // Each case starts from its own rows and selection, and SCOPED_TRACE names the case in any
    // failure.
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevels(c.levels);
        Select(c.selected);
        switch (c.action) {
        case Action::Outdent: window->BevelButton7->UserPress(); break;
        case Action::Indent: window->BevelButton8->UserPress(); break;
        case Action::Repair: window->FixBookmarkList(); break;
        }
        EXPECT_EQ(Levels(), c.expected);
        EXPECT_EQ(window->dataDirty, c.action != Action::Repair) << "the buttons always mark a change, the repair never";
    }
}

TEST_F(BookmarkLevelsTest, TheDeepestLevelBelowRow0DecidesTheIndentationColumns) {
    // In the widths, column 0 comes first, then the indentation columns 1 to 16, then the other
    // columns; levels 1, 2, 3, 2 open columns 1 to 3 at 12 each.
    const std::string initial = list.ColumnWidths();
    SetLevels({"5"});
    window->FixBookmarkList();
    EXPECT_EQ(Levels(), "1");
    EXPECT_EQ(list.ColumnWidths(), initial) << "a single row leaves the widths";

    SetLevels({"1", "2", "3", "2"});
    window->FixBookmarkList();
    EXPECT_EQ(list.ColumnWidths(), "0,12,12,12,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0");
    EXPECT_EQ(list.ColumnWidth(3), 12);
    EXPECT_EQ(list.ColumnWidth(4), 0);

    Select({2});
    // Outdenting row 2 from 3 to 2 leaves 2 as the deepest level, so column 3 closes; indenting it
    // again reopens it.
    window->BevelButton7->UserPress();
    EXPECT_EQ(list.ColumnWidths(), "0,12,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0");
    window->BevelButton8->UserPress();
    EXPECT_EQ(list.ColumnWidths(), "0,12,12,12,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0");

    // Levels past 16 come only from a file that climbs one by one: the width text stays well
    // formed, with all 16 indentation columns shown.
    std::vector<std::string> climbing;
    // Each row is exactly one deeper than the one above, so the repair keeps all twenty levels.
    for (int level = 1; level <= 20; ++level) climbing.push_back(std::to_string(level));
    SetLevels(climbing);
    window->FixBookmarkList();
    EXPECT_EQ(list.ColumnWidths(), "0,12,12,12,12,12,12,12,12,12,12,12,12,12,12,12,12,40,250,100,50,0,0,0,0,0,0,0");
    EXPECT_EQ(list.Cell(19, 0), "20") << "the repair does not lower such a level";
}

// FixBookmarkList on no rows only refreshes, while the button handlers called directly still mark
// the workflow changed with nothing to move.
TEST_F(BookmarkLevelsTest, AnEmptyListIsOnlyRedrawnOrMarkedChanged) {
    const std::string initial = list.ColumnWidths();
    const int refreshes = user.RefreshCount();
    window->FixBookmarkList();
    EXPECT_GT(user.RefreshCount(), refreshes);
    EXPECT_FALSE(window->dataDirty);
    window->BevelButton7_Action();
    EXPECT_TRUE(window->dataDirty);
    window->dataDirty = false;
    window->BevelButton8_Action();
    EXPECT_TRUE(window->dataDirty);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ColumnWidths(), initial);
}

TEST_F(BookmarkLevelsTest, AnAcceptedDragIsRepairedAQuarterSecondLater) {
    // Dragging the selected row 2 to position 1 puts B2, at level 3, under B0 at level 1; Timer2
    // fires once, and the repair brings B2 down to 2, one more than its new upper neighbour.
    SetLevels({"1", "2", "3", "3", "2"});
    Select({2});
    ASSERT_TRUE(list.UserDragRows(1));
    EXPECT_EQ(Titles(), "B0,B2,B1,B3,B4");
    EXPECT_EQ(Levels(), "1,3,2,3,2") << "the moved row keeps its level text until the repair";
    EXPECT_TRUE(window->dataDirty) << "the new order is a change of the workflow";
    EXPECT_EQ(window->Timer2->Mode(), fw::Timer::ModeSingle);

    // At 249 ms the timer has not fired; the next millisecond reaches 250 ms and runs the repair.
    session.AdvanceClock(249ms);
    EXPECT_EQ(Levels(), "1,3,2,3,2");
    session.AdvanceClock(1ms);
    EXPECT_EQ(Levels(), "1,2,2,3,2");
    EXPECT_EQ(window->Timer2->Mode(), fw::Timer::ModeOff);
    // The timer is off after firing, so a further second changes nothing.
    session.AdvanceClock(1s);
    EXPECT_EQ(Levels(), "1,2,2,3,2");
}

TEST_F(BookmarkLevelsTest, TheFirstBookmarkNeverMovesAndNothingGoesAboveIt) {
    struct DragCase {
        const char* name;
        std::vector<int> selected;
        int position;
    };
    const std::vector<DragCase> cases = {
        {"row 0 alone", {0}, 3},
        {"row 0 among others", {0, 2}, 4},
        {"dropped above row 0", {2}, 0},
    };
    // Every refused drag must leave the order, the changed flag and the timer as they were before
    // it.
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevels({"1", "2", "2", "1"});
        Select(c.selected);
        EXPECT_FALSE(list.UserDragRows(c.position));
        EXPECT_EQ(Titles(), "B0,B1,B2,B3");
        EXPECT_FALSE(window->dataDirty);
        EXPECT_EQ(window->Timer2->Mode(), fw::Timer::ModeOff);
    }
}

TEST_F(BookmarkLevelsTest, ALevelPastTheColumnsIsDrawnInTheLastOne) {
    // Level 17 has no column of its own past the sixteenth, so the test expects its triangle in
    // column 16 and nothing in column 15.
    SetLevels({"1", "17"});
    const auto lastColumn = Drawn(1, 16);
    ASSERT_EQ(lastColumn.size(), 1u);
    EXPECT_EQ(lastColumn[0].op, fw::Graphics::Op::FillPolygon);
    EXPECT_TRUE(Drawn(1, 15).empty());
}

}  // namespace
}  // namespace quillark
