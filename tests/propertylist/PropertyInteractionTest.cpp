// Driving a settings list as a person would: clicks at the column boundaries, menus, check boxes,
// typing in place with Return, the ellipsis button with the owner's editor or the long-text
// editor, help tags, and values by menu position.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/EditField.h"
#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"
#include "propertylist/TextEditWindow.h"

namespace quillark {
namespace {

using Changes = std::vector<std::pair<std::string, std::string>>;

// The list is 481 pixels wide with no scroll bar: the value column starts at 231, the arrow
// column at 461 and the ellipsis column at 471; rows are 17 pixels high below a 1-pixel border.
constexpr int kValueLeft = 231;
// Left edge of the arrow column. Clicks are placed at offsets from it, and kArrowLeft + 10 = 471
// is the first pixel of the ellipsis column.
constexpr int kArrowLeft = 461;
// 475 lies inside the ellipsis column, which starts at 471.
constexpr int kEllipsisX = 475;
// Inside the label column, left of 231.
constexpr int kLabelX = 100;
// Inside the value column, between 231 and 461.
constexpr int kValueX = 300;

class PropertyInteractionTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    // The scripted user answers menus and modal windows from queued answers and records each one
    // shown in its Transcript.
    fw::ScriptedUser& user = session.User();
    fw::Ref<test::PanelWindow> panel = test::OpenPanel();
    PropertyListBox& list = *panel->list;

    // The vertical centre of a row: the 1-pixel border, then 17 pixels per row, then 8 more. Row 0
    // gives y 9 and row 3 gives y 60.
    static int RowY(int row) { return 1 + row * 17 + 8; }

    // Presses and releases at the same point, so the pair makes up one whole click.
    void Click(int x, int row) {
        list.UserMouseDown(x, RowY(row));
        list.UserMouseUp(x, RowY(row));
    }

    // Counts the menus shown so far; callers compare the count before and after a click.
    int MenusShown() const {
        int n = 0;
        // The bool adds 1 for each menu entry and 0 for any other entry.
        for (const auto& shown : user.Transcript()) n += shown.kind == fw::ScriptedUser::Shown::Kind::Menu;
        return n;
    }
};

// Each case clicks one row at one x and counts the menus that open. A dismissing answer is queued
// only where a menu is expected.
TEST_F(PropertyInteractionTest, MenusOpenOnlyWithinTheColumnsTheRowTypeGives) {
    struct Case {
        int row;
        int x;
        bool opens;
    };
    // kValueLeft - 1 = 230 is the last label pixel, kArrowLeft + 10 = 471 is the first ellipsis
    // pixel, and kArrowLeft + 11 = 472 is the next one.
    const std::vector<Case> cases = {
        {test::kMenu, kValueLeft - 1, false},
        {test::kMenu, kValueLeft, true},
        {test::kMenu, kValueX, true},
        {test::kMenu, kArrowLeft + 10, true},  // the first pixel of the ellipsis column
        {test::kMenu, kArrowLeft + 11, false},
        {test::kCombo, kValueX, false},        // typed in place instead
        {test::kCombo, kArrowLeft - 1, false},
        {test::kCombo, kArrowLeft, true},
        {test::kCombo, kArrowLeft + 10, true},
        {test::kCombo, kArrowLeft + 11, false},  // the ellipsis: the long-text editor, closed
        {test::kOffMenu, kValueX, false},      // disabled
        {test::kOffMenu, kArrowLeft + 4, false},
        {test::kText, kArrowLeft + 4, false},
        {test::kHeader, kValueX, false},
        {test::kLast + 3, kValueX, false},     // below the rows
    };
    for (const Case& c : cases) {
        const int before = MenusShown();
        if (c.opens) user.ChooseFromMenu("");  // dismissed
        // A click there opens the "Edit Text" window, so a close is queued for it.
        if (c.row == test::kCombo && c.x > kArrowLeft + 10) user.CloseModal("Edit Text");
        Click(c.x, c.row);
        EXPECT_EQ(MenusShown() - before, c.opens ? 1 : 0) << "row " << c.row << " at x " << c.x;
        if (c.opens) {
            // menuUpdateRow names the row that the shared menu was opened for.
            EXPECT_EQ(list.menuUpdateRow, c.row);
        }
        // Ends any in-place edit the click started, so the next case begins from a list with no
        // editor open.
        list.CancelEdit();
    }
    // The last menu opened belongs to the combo case at kArrowLeft + 10, so these are the combo
    // row's items, separator included.
    std::vector<fw::String> lastMenu;
    for (const auto& shown : user.Transcript())
        if (shown.kind == fw::ScriptedUser::Shown::Kind::Menu) lastMenu = shown.texts;
    EXPECT_EQ(lastMenu, (std::vector<fw::String>{"0", "90", "-", "180"}));
    EXPECT_TRUE(panel->changes.empty()) << "a dismissed menu changes nothing";
}

// The chosen item becomes the row's value and raises exactly one event. Its position counts from
// 1.
TEST_F(PropertyInteractionTest, AChosenMenuItemBecomesTheValueAndReachesTheOwner) {
    user.ChooseFromMenu("270");
    Click(kValueX, test::kMenu);
    EXPECT_EQ(list.GetProperty("pagerot"), "270");
    EXPECT_EQ(list.GetValueIndex("pagerot"), 4);
    EXPECT_EQ(panel->changes, (Changes{{"pagerot", "270"}}));
    // The menu object serves every row; its items are the last row's.
    user.ChooseFromMenu("-");
    // The menu now holds the combo row's items, which include "-". Choosing that separator makes
    // the click throw std::logic_error.
    EXPECT_THROW(Click(kArrowLeft + 2, test::kCombo), std::logic_error) << "a separator is no item to choose";
}

// No menu has been opened yet, so no row is the menu's target and the call changes nothing.
TEST_F(PropertyInteractionTest, UpdatePropertyFromMenuBeforeAnyMenuOpenedDoesNothing) {
    list.UpdatePropertyFromMenu("90");
    EXPECT_TRUE(panel->changes.empty());
    EXPECT_EQ(list.GetProperty("pagerot"), "Don't Change");
}

// A disabled row swallows clicks in the label and value columns, so nothing is selected and no
// editor opens. Clicks in the arrow and ellipsis columns select the row but open nothing.
TEST_F(PropertyInteractionTest, DisabledRowsSwallowClicksLeftOfTheArrowColumn) {
    Click(kLabelX, test::kOffText);
    Click(kValueX, test::kOffText);
    // -1 means no row is selected.
    EXPECT_EQ(list.ListIndex(), -1) << "the click went no further";
    EXPECT_FALSE(list.ActiveCell());
    Click(kArrowLeft + 4, test::kOffMenu);
    EXPECT_EQ(list.ListIndex(), test::kOffMenu) << "the arrow column gets the list's own handling";
    Click(kEllipsisX, test::kOffText);
    EXPECT_EQ(list.ListIndex(), test::kOffText) << "no editor for a disabled row";
    // An enabled plain row is selected by the same click, which shows that the earlier clicks were
    // swallowed by the row.
    Click(kLabelX, test::kPlain);
    EXPECT_EQ(list.ListIndex(), test::kPlain);
    EXPECT_TRUE(panel->changes.empty());
}

// A panel opened without a menu object: the menu row's value click opens nothing, and the disabled
// row's label click now selects that row.
TEST_F(PropertyInteractionTest, WithoutAMenuObjectNoMenuOpensAndNoClickIsSwallowed) {
    // A second panel with its own list; the menus it would show still count in the session's
    // shared transcript.
    auto bare = test::OpenPanel(test::FillSample, /*withMenu*/ false);
    PropertyListBox& l = *bare->list;
    l.UserMouseDown(kValueX, RowY(test::kMenu));
    l.UserMouseDown(kLabelX, RowY(test::kOffText));
    EXPECT_EQ(MenusShown(), 0);
    EXPECT_EQ(l.ListIndex(), test::kOffText);
}

// Each typed character raises CellTextChange, while PropertyChanged waits for Return. Return also
// closes the editor and sets curEditRow back to -1.
TEST_F(PropertyInteractionTest, TypingInPlaceReportsEachKeyAndTheValueAtReturn) {
    std::vector<std::pair<int, int>> textChanges;
    list.CellTextChange = [&](int row, int column) { textChanges.emplace_back(row, column); };
    list.UserClickCell(test::kText, 2);
    ASSERT_TRUE(list.ActiveCell());
    EXPECT_EQ(list.curEditRow, test::kText);
    list.UserType("a/b");
    // "a/b" is three characters, so there are three notifications and no PropertyChanged yet.
    EXPECT_EQ(textChanges.size(), 3u) << "the list leaves CellTextChange to its owner";
    EXPECT_TRUE(panel->changes.empty());
    list.UserKey("\r");
    EXPECT_FALSE(list.ActiveCell());
    EXPECT_EQ(list.curEditRow, -1);
    EXPECT_EQ(panel->changes, (Changes{{"outputname", "a/b"}}));

    // Tab ends an edit as well; a disabled text row takes none.
    list.UserClickCell(test::kLast, 2);
    list.UserType("5");
    list.UserKey("\t");
    // Tab commits the typed "5" to transdur just as Return would.
    EXPECT_EQ(panel->changes.back(), (std::pair<std::string, std::string>{"transdur", "5"}));
    list.UserClickCell(test::kOffText, 2);
    EXPECT_FALSE(list.ActiveCell());
}

// The chosen item replaces the partly typed "7" in the open editor and is stored and reported at
// once. Return then commits the editor's text, which gives a second event with the same value.
TEST_F(PropertyInteractionTest, AMenuChoiceForAComboBeingTypedGoesIntoTheOpenEditorToo) {
    list.UserClickCell(test::kCombo, 2);
    list.UserType("7");
    ASSERT_EQ(list.curEditRow, test::kCombo);
    user.ChooseFromMenu("180");
    // kArrowLeft + 4 lies inside the arrow column.
    Click(kArrowLeft + 4, test::kCombo);
    ASSERT_TRUE(list.ActiveCell()) << "the arrow's click leaves the editor open";
    EXPECT_EQ(list.ActiveCell()->Text(), "180");
    EXPECT_EQ(list.GetProperty("dir"), "180");
    EXPECT_EQ(panel->changes, (Changes{{"dir", "180"}}));
    list.UserKey("\r");
    EXPECT_EQ(panel->changes, (Changes{{"dir", "180"}, {"dir", "180"}}));
}

// The in-place editor opens on the arrow column itself. Committing it leaves column 2, the value,
// unchanged at "$F".
TEST_F(PropertyInteractionTest, TheArrowColumnOfATextRowIsEditedInPlaceAsItself) {
    Click(kArrowLeft + 4, test::kText);
    ASSERT_TRUE(list.ActiveCell());
    EXPECT_EQ(list.EditColumn(), PropertyListBox::ArrowColumn);
    EXPECT_EQ(list.curEditRow, test::kText);
    list.UserKey("\r");
    EXPECT_EQ(list.GetProperty("outputname"), "$F") << "the value column is not touched";
}

// Each tick writes "1" or "0" before the handler runs, so a read inside the handler already sees
// the new word.
TEST_F(PropertyInteractionTest, TickingABoxStoresTheWordBeforeTheOwnerHears) {
    std::vector<std::string> seen;
    list.PropertyChanged = [&](const fw::String& key, const fw::String& value) {
        seen.push_back(key + "=" + value + " reads " + list.GetProperty(key));
    };
    list.UserClickCheckBox(test::kCheck, 2);
    list.UserClickCheckBox(test::kCheck, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"recursefldr=1 reads 1", "recursefldr=0 reads 0"}));
}

// The ellipsis first asks EditProperty with the row's key. A true return means the owner handled
// it and the list does nothing more. Menu rows and disabled rows are never asked.
TEST_F(PropertyInteractionTest, TheEllipsisGoesToTheOwnerFirst) {
    std::vector<std::string> asked;
    bool handled = true;
    list.EditProperty = [&](const fw::String& key) {
        asked.push_back(key);
        return handled;
    };
    Click(kEllipsisX, test::kReadOnly);
    Click(kEllipsisX, test::kText);
    Click(kEllipsisX, test::kCombo);
    Click(kEllipsisX, test::kMenu);     // no editor on a menu row
    Click(kEllipsisX, test::kOffText);  // nor on a disabled row
    // Three calls for the three rows that offer an editor. Since each call returned true, no value
    // changed.
    EXPECT_EQ(asked, (std::vector<std::string>{"watchfldr", "outputname", "dir"}));
    EXPECT_TRUE(panel->changes.empty());

    // Not handled: the long-text editor opens on the row's value.
    handled = false;
    fw::String shown;
    // The handler reads the text the editor starts with, replaces it and presses OK. The list then
    // stores the new text and reports it once.
    user.AnswerModal("Edit Text", [&](fw::Window& window) {
        auto& editor = dynamic_cast<TextEditWindow&>(window);
        shown = editor.EditField1->Text();
        editor.EditField1->SetText("Computer:home:ana:In:");
        fw::ScriptedUser::Press(window, "OK");
    });
    Click(kEllipsisX, test::kReadOnly);
    EXPECT_EQ(shown, "(none selected)");
    EXPECT_EQ(list.GetProperty("watchfldr"), "Computer:home:ana:In:");
    EXPECT_EQ(panel->changes, (Changes{{"watchfldr", "Computer:home:ana:In:"}}));
    // The modal editor window is gone once the edit ends.
    EXPECT_FALSE(fw::FrontmostWindowOf<TextEditWindow>()) << "each edit's window is gone after it";
}

// Cancel and the close box both leave the value alone and raise nothing; only OK writes the text
// back.
TEST_F(PropertyInteractionTest, TheLongTextEditorChangesTheValueOnlyWithOK) {
    // The stored handler runs later, inside Click, so button is captured by value. An empty string
    // means the close box is used instead of a button.
    auto typeThen = [&](const char* button) {
        user.AnswerModal("Edit Text", [button](fw::Window& window) {
            auto& editor = dynamic_cast<TextEditWindow&>(window);
            editor.EditField1->SetFocus();
            fw::ScriptedUser::TypeKeys(window, "typed");
            if (*button) fw::ScriptedUser::Press(window, button);
            else window.UserClose();
        });
    };
    typeThen("Cancel");
    Click(kEllipsisX, test::kText);
    typeThen("");  // the close box
    Click(kEllipsisX, test::kText);
    EXPECT_EQ(list.GetProperty("outputname"), "$F");
    EXPECT_TRUE(panel->changes.empty());

    // A value of several lines comes back whole with OK.
    list.SetProperty("outputname", "line one\rline two");
    panel->changes.clear();
    // With a button name alone, the modal is answered by pressing that button without editing
    // anything.
    user.AnswerModal("Edit Text", "OK");
    Click(kEllipsisX, test::kText);
    EXPECT_EQ(panel->changes, (Changes{{"outputname", "line one\rline two"}}));
}

// The ellipsis first commits the in-place edit, which raises the "typed" event, and closes that
// editor. The long-text editor then opens on the committed text.
TEST_F(PropertyInteractionTest, AValueBeingTypedInPlaceIsWhatTheLongTextEditorStartsFrom) {
    list.UserClickCell(test::kText, 2);
    list.UserType("typed");
    fw::String shown;
    user.AnswerModal("Edit Text", [&](fw::Window& window) {
        auto& editor = dynamic_cast<TextEditWindow&>(window);
        shown = editor.EditField1->Text();
        editor.EditField1->SetText("from the editor");
        fw::ScriptedUser::Press(window, "OK");
    });
    Click(kEllipsisX, test::kText);
    EXPECT_EQ(shown, "typed");
    EXPECT_FALSE(list.ActiveCell());
    EXPECT_EQ(list.GetProperty("outputname"), "from the editor");
    EXPECT_EQ(panel->changes, (Changes{{"outputname", "typed"}, {"outputname", "from the editor"}}));

    // The owner's own editor reads the typed value too.
    list.UserClickCell(test::kText, 2);
    list.UserType("again");
    fw::String ownerSaw;
    list.EditProperty = [&](const fw::String& key) {
        // Read inside the ellipsis handling, this shows the typed text is committed before
        // EditProperty runs.
        ownerSaw = list.GetProperty(key);
        return true;
    };
    Click(kEllipsisX, test::kText);
    EXPECT_EQ(ownerSaw, "again");
}

// SetHelp with an empty key sets the list's default help. A row's own help wins while the pointer
// is over that row.
TEST_F(PropertyInteractionTest, HelpTagsFollowThePointer) {
    list.SetHelp("", "Workflow settings");
    list.SetHelp("pagerot", "Turns every page");
    list.UserMouseMove(kValueX, RowY(test::kMenu));
    EXPECT_EQ(list.HelpTag(), "Turns every page");
    list.UserMouseMove(kValueX, RowY(test::kText));
    EXPECT_EQ(list.HelpTag(), "Workflow settings") << "a row without help shows the list's";
    list.UserMouseMove(kValueX, RowY(test::kMenu));
    // Moving onto a row with help first makes sure the tag really changes back when the pointer
    // goes below the rows.
    list.UserMouseMove(kValueX, RowY(test::kLast + 2));
    EXPECT_EQ(list.HelpTag(), "Workflow settings") << "below the last row";
    list.SetHelp("", "");
    list.UserMouseMove(kValueX, RowY(test::kText));
    EXPECT_EQ(list.HelpTag(), "") << "no default help clears the tag";
}

// Positions count from 1 and include separators and empty items; 0 means no item is equal. Items
// are compared without case, but "ß" is not treated as "SS", so "GRÖSSE" finds nothing.
TEST_F(PropertyInteractionTest, MenuPositionsCountSeparatorsAndFindTheFirstEqualItem) {
    struct Case {
        std::string list;
        std::string value;
        int position;
    };
    std::string longList = "first";
    // Builds "first;item1;…;item1999", 2000 items. "first" is position 1, so item1500 is at 1501
    // and item2000 does not exist.
    for (int i = 1; i < 2000; ++i) longList += ";item" + std::to_string(i);
    const std::vector<Case> cases = {
        {longList, "ITEM1500", 1501},  // long enough to be scanned with yields
        {longList, "item2000", 0},
        {"0;90;180;270;Don't Change", "270", 4},
        {"0;90;180;270;Don't Change", "DON'T CHANGE", 5},
        {"0;90;180;270;Don't Change", "45", 0},
        {"a;b;a", "a", 1},
        {"A;-;B", "b", 3},
        {"A;;B", "", 2},
        {"", "", 0},
        {"Größe;Breite", "GRÖSSE", 0},
        {"Café;Thé", "THÉ", 2},
    };
    for (const Case& c : cases) {
        list.SetMenuList("pagerot", c.list);
        list.SetProperty("pagerot", c.value);
        EXPECT_EQ(list.GetValueIndex("PAGEROT"), c.position) << "\"" << c.value << "\" in \"" << c.list.substr(0, 40) << "\"";
    }
    // A combo row answers with a position too, while a text row always answers 0.
    EXPECT_EQ(list.GetValueIndex("dir"), 2) << "a combo row";
    EXPECT_EQ(list.GetValueIndex("outputname"), 0) << "a text row";
    EXPECT_EQ(list.GetValueIndex("nosuchkey"), 0);

    list.SetMenuList("pagerot", "A;-;B");
    panel->changes.clear();
    // Position 2 picks the separator "-" as the value, and that raises an event like any other
    // item.
    list.SetValueIndex("pagerot", 2);
    EXPECT_EQ(list.GetProperty("pagerot"), "-");
    list.SetValueIndex("pagerot", 3);
    EXPECT_EQ(panel->changes, (Changes{{"pagerot", "-"}, {"pagerot", "B"}}));
    // 0, -1 and 4 all lie outside the three positions 1 to 3.
    for (int index : {0, -1, 4}) list.SetValueIndex("pagerot", index);
    list.SetValueIndex("outputname", 1);
    list.SetValueIndex("nosuchkey", 1);
    EXPECT_EQ(panel->changes.size(), 2u) << "out of range, wrong type or no row: nothing";
    EXPECT_EQ(list.GetProperty("pagerot"), "B");
}

// A header click does not sort the rows and a drag is refused, so the serialized text is
// unchanged.
TEST_F(PropertyInteractionTest, RowsNeverMove) {
    const fw::String before = list.Serialize();
    list.UserHeaderClick(1);
    list.SetListIndex(test::kText);
    EXPECT_FALSE(list.UserDragRows(0));
    EXPECT_EQ(list.Serialize(), before);
}

}  // namespace
}  // namespace quillark
