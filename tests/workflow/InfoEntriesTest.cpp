// The document-information list and the add-key dialog: adding, renaming and deleting keys,
// values in the long-text editor, the key filter, the pre-filled dialog, and the standard keys
// that can never be selected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "propertylist/TextEditWindow.h"
#include "support/WorkflowTestApp.h"
#include "workflow/AddInfoDialog.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// The title that AnswerModal matches against the dialog when it is shown.
constexpr const char* kAddKey = "Add Info Dictionary Key";

// Answers the add-key dialog as a person: types the name, picks the type, presses the button.
std::function<void(fw::Window&)> AddKey(std::string name, int typeIndex, std::string button = "Add") {
    // Captures by value because the returned function runs later, when the dialog opens, after
    // this call's parameters are gone.
    return [=](fw::Window& window) {
        auto& dialog = static_cast<AddInfoDialog&>(window);
        // An empty name leaves the field as the dialog filled it. Otherwise SelectAll makes the
        // typed name replace any pre-filled text, as in a rename where the field starts with the
        // old name.
        if (!name.empty()) {
            dialog.EditField1->SelectAll();
            fw::ScriptedUser::TypeKeys(window, name);
        }
        dialog.PopupMenu1->UserChoose(typeIndex);
        // An ASSERT inside the lambda returns only from the lambda, but it still fails the test
        // when the button is disabled.
        ASSERT_TRUE(fw::ScriptedUser::Press(window, button)) << button << " is not enabled";
    };
}

class InfoEntriesTest : public ::testing::Test {
protected:
    // Members are built in declaration order. The session and the app therefore exist before the
    // window is created, and list binds to the window's ListBox1 only after window is set.
    fw::HeadlessSession session;
    fw::ScriptedUser& user = session.User();
    test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    fw::Listbox& list = *window->ListBox1;

    // Every test starts on the page that shows the document-information list.
    InfoEntriesTest() { window->PopupMenu2->UserChoose(WorkflowWindow::PageInfoEntries); }

    // The four columns of a row: the key with its colon, the value, the type letter and the
    // ellipsis button.
    std::vector<std::string> RowText(int row) const {
        return {list.Cell(row, 0), list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3)};
    }
    // Queues the dialog's answer before pressing plus, because the dialog is modal and is answered
    // while the press runs.
    void AddUserKey(const std::string& name, int typeIndex) {
        user.AnswerModal(kAddKey, AddKey(name, typeIndex));
        window->BevelButton1->UserPress();
    }
};

TEST_F(InfoEntriesTest, PlusAddsAKeyWithAnEmptyValueAndCancelAddsNothing) {
    user.AnswerModal(kAddKey, AddKey("Pages#", 2));
    window->BevelButton1->UserPress();
    // Nine standard rows, 0 to 8, plus the new key at row 9.
    ASSERT_EQ(list.ListCount(), 10);
    // Type index 2 gives the "#" letter, and the name keeps its own "#" because that character is
    // printable and not blank.
    EXPECT_EQ(RowText(9), (std::vector<std::string>{"Pages#:", "", "#", "..."}));
    EXPECT_TRUE(window->dataDirty);

    window->dataDirty = false;
    // Two ways out that add nothing: the Cancel button, then closing the dialog without any
    // button.
    user.AnswerModal(kAddKey, AddKey("Other", 0, "Cancel"));
    window->BevelButton1->UserPress();
    user.CloseModal(kAddKey);
    window->BevelButton1->UserPress();
    EXPECT_EQ(list.ListCount(), 10);
    EXPECT_FALSE(window->dataDirty);

    AddUserKey("Title", 0);
    EXPECT_EQ(list.ListCount(), 11) << "a name already listed gives a further row";
    // The duplicate goes at the end, after the earlier added key at row 9.
    EXPECT_EQ(list.Cell(10, 0), "Title:");
}

TEST_F(InfoEntriesTest, TheStandardKeysCannotBeSelected) {
    AddUserKey("Dept", 0);
    // A click on a standard row leaves nothing selected and the minus button disabled.
    list.UserClickCell(0, 0);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_FALSE(window->BevelButton3->Enabled());
    list.UserClickCell(9, 0);
    EXPECT_EQ(list.ListIndex(), 9);
    EXPECT_TRUE(window->BevelButton3->Enabled());
    // Selecting a standard row from code is refused too, not only a click on it.
    list.SetSelected(8, true);
    EXPECT_FALSE(list.Selected(8));
}

TEST_F(InfoEntriesTest, ADoubleClickRenamesAnAddedKeyAndKeepsItsValue) {
    // Type index 1 is Date, which the dialog shows again when the row is double-clicked.
    AddUserKey("Dept", 1);
    list.SetCell(9, 1, "$d");
    window->dataDirty = false;
    // The dialog opens filled from the row, with Add already enabled. The answer then renames the
    // key to Division with type index 3, the "n" letter.
    user.AnswerModal(kAddKey, [](fw::Window& w) {
        auto& dialog = static_cast<AddInfoDialog&>(w);
        EXPECT_EQ(dialog.EditField1->Text(), "Dept");
        EXPECT_EQ(dialog.PopupMenu1->Text(), "Date");
        EXPECT_TRUE(dialog.PushButton1->Enabled());
        AddKey("Division", 3)(w);
    });
    list.UserDoubleClickCell(9, 0);
    // The value "$d" survives the rename, and the row count shows that no row was added.
    EXPECT_EQ(RowText(9), (std::vector<std::string>{"Division:", "$d", "n", "..."}));
    EXPECT_TRUE(window->dataDirty);
    EXPECT_EQ(list.ListCount(), 10);
}

TEST_F(InfoEntriesTest, ADoubleClickWithNothingSelectedAddsAKeyAndWithTwoDoesNothing) {
    // A standard row deselects itself at the first click, so the double click finds nothing
    // selected and asks for a new key.
    user.AnswerModal(kAddKey, AddKey("Region", 0));
    list.UserDoubleClickCell(2, 0);
    ASSERT_EQ(list.ListCount(), 10);
    EXPECT_EQ(RowText(9), (std::vector<std::string>{"Region:", "", "s", "..."}));

    AddUserKey("Team", 0);
    // With two added rows selected, the double click has no single row to rename.
    list.SetSelected(9, true);
    list.SetSelected(10, true);
    window->dataDirty = false;
    window->ListBox1_DoubleClick();  // no dialog is queued: one shown would fail
    EXPECT_FALSE(window->dataDirty);
}

TEST_F(InfoEntriesTest, TheEllipsisCellEditsTheValueInTheLongTextEditor) {
    AddUserKey("Note", 0);
    // Row 0 is a standard key and row 9 an added one; both values can be edited through column 3.
    for (int row : {0, 9}) {
        SCOPED_TRACE(row);
        list.SetCell(row, 1, "old");
        window->dataDirty = false;
        user.AnswerModal("Edit Text", [](fw::Window& w) {
            auto& editor = static_cast<TextEditWindow&>(w);
            EXPECT_EQ(editor.EditField1->Text(), "old");
            editor.EditField1->SetText("new");
            fw::ScriptedUser::Press(w, "Cancel");
        });
        // Cancel leaves both the cell and the unsaved-changes flag as they were.
        list.UserClickCell(row, 3);
        EXPECT_EQ(list.Cell(row, 1), "old");
        EXPECT_FALSE(window->dataDirty);
        user.AnswerModal("Edit Text", [](fw::Window& w) {
            static_cast<TextEditWindow&>(w).EditField1->SetText("new");
            fw::ScriptedUser::Press(w, "OK");
        });
        // OK writes the editor's text into the value cell and marks the workflow changed.
        list.UserClickCell(row, 3);
        EXPECT_EQ(list.Cell(row, 1), "new");
        EXPECT_TRUE(window->dataDirty);
    }
}

TEST_F(InfoEntriesTest, AValueBeingTypedInPlaceIsWhatTheLongTextEditorStartsFrom) {
    AddUserKey("Note", 0);
    list.SetCell(9, 1, "note");
    // Starts an in-place edit of row 0's value, so the typed text is not yet stored in the cell
    // when the ellipsis is clicked.
    list.UserClickCell(0, 1);
    list.UserType("typed");
    fw::String shown;
    user.AnswerModal("Edit Text", [&](fw::Window& w) {
        auto& editor = static_cast<TextEditWindow&>(w);
        shown = editor.EditField1->Text();
        editor.EditField1->SetText("from the editor");
        fw::ScriptedUser::Press(w, "OK");
    });
    list.UserClickCell(0, 3);
    // The editor opened with the text being typed, not with the value stored in the cell.
    EXPECT_EQ(shown, "typed");
    EXPECT_EQ(list.Cell(0, 1), "from the editor") << "the editor's text is not overwritten by the closing edit";
    EXPECT_FALSE(list.ActiveCell());
    EXPECT_TRUE(window->dataDirty);

    // Another row's button: the typed text stays in its own row, the editor shows the other's.
    list.UserClickCell(0, 1);
    list.UserType("kept");
    user.AnswerModal("Edit Text", [&](fw::Window& w) {
        shown = static_cast<TextEditWindow&>(w).EditField1->Text();
        fw::ScriptedUser::Press(w, "Cancel");
    });
    // Row 9's button: the open edit stays in row 0, and the editor starts from row 9's value.
    list.UserClickCell(9, 3);
    EXPECT_EQ(shown, "note");
    EXPECT_EQ(list.Cell(0, 1), "kept");
    EXPECT_EQ(list.Cell(9, 1), "note");
}

TEST_F(InfoEntriesTest, AValueTypedInPlaceIsAnUnsavedChange) {
    // The click opens row 0's value for typing in place.
    list.UserClickCell(0, 1);
    ASSERT_TRUE(list.ActiveCell());
    list.UserType("Annual report");
    // The typed value reaches the cell once the edit is committed.
    list.CommitEdit();
    EXPECT_EQ(list.Cell(0, 1), "Annual report");
    EXPECT_TRUE(window->dataDirty);
}

TEST_F(InfoEntriesTest, MinusDeletesTheSelectedKeysAfterTheQuestion) {
    AddUserKey("A", 0);
    AddUserKey("B", 0);
    AddUserKey("C", 0);
    // Rows 9, 10 and 11 hold A, B and C. Selecting A and C means B moves up to row 9 once both are
    // gone.
    list.SetSelected(9, true);
    list.SetSelected(11, true);
    window->dataDirty = false;
    // Cancel at the question deletes nothing and leaves the flag clear.
    user.AnswerModal("Confirm Delete", "Cancel");
    window->BevelButton3->UserPress();
    EXPECT_EQ(list.ListCount(), 12);
    EXPECT_FALSE(window->dataDirty);
    user.AnswerModal("Confirm Delete", "Delete");
    window->BevelButton3->UserPress();
    ASSERT_EQ(list.ListCount(), 10);
    EXPECT_EQ(list.Cell(9, 0), "B:");
    EXPECT_TRUE(window->dataDirty);
    // The last transcript entry is the question itself, so the deletion showed nothing after it.
    const auto& question = user.Transcript().back();
    EXPECT_EQ(question.title, "Confirm Delete");
}

// ---- The dialog on its own

class AddInfoDialogTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    fw::ScriptedUser& user = session.User();
    fw::Ref<AddInfoDialog> dialog = fw::Window::Create<AddInfoDialog>();
};

TEST_F(AddInfoDialogTest, TheKeyFieldTakesOnlyPrintableCharactersWithoutTheBlank) {
    struct Case {
        const char* name;
        std::string key;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"letter", "a", true},        {"slash", "/", true},         {"hash", "#", true},
        {"parenthesis", "(", true},   {"tilde", "~", true},         {"exclamation", "!", true},
        {"blank", " ", false},        {"accented", "\xC3\xA9", false},
        {"up arrow", "\x1E", false},  {"down arrow", "\x1F", false}, {"forward delete", "\x7F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "ab", and the beep count is read before the key so each case sees
        // only its own beep.
        dialog->EditField1->SetText("ab");
        const int beeps = user.Beeps();
        // UserKey goes through the field's key filter, unlike SetText.
        dialog->EditField1->UserKey(c.key);
        EXPECT_EQ(dialog->EditField1->Text(), c.accepted ? "ab" + c.key : "ab");
        // A refused key beeps once and leaves the text unchanged; an accepted key is appended
        // without a beep.
        EXPECT_EQ(user.Beeps(), beeps + (c.accepted ? 0 : 1));
    }
    dialog->EditField1->SetText("ab");
    // Backspace removes the last character, so editing keys get through the filter.
    dialog->EditField1->UserKey("\x08");  // backspace
    EXPECT_EQ(dialog->EditField1->Text(), "a");
}

TEST_F(AddInfoDialogTest, AddNeedsANonEmptyNameOfPrintableCharactersAlsoWhenPasted) {
    struct Case {
        const char* text;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"", false}, {"Dept", true}, {"a b", false}, {"line\rend", false}, {"\xC3\xA9t\xC3\xA9", false},
        {"x", true}, {"!~", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sets the whole text at once, as a paste does, so Add is judged on the text as a whole
        // rather than key by key. A blank, a carriage return or an accented character anywhere in
        // it disables Add.
        dialog->EditField1->UserEditedText(c.text, 0);
        EXPECT_EQ(dialog->PushButton1->Enabled(), c.enabled);
    }
    dialog->EditField1->SetText("Dept");
    dialog->EditField1->SetFocus();
    // Four backspaces remove the four characters of "Dept" and leave the field empty.
    fw::ScriptedUser::TypeKeys(*dialog, "\x08\x08\x08\x08");
    EXPECT_FALSE(dialog->PushButton1->Enabled()) << "deleting every character";
}

TEST_F(AddInfoDialogTest, DoDialogFillsTheFieldsFromTheEntry) {
    struct Case {
        const char* entry;
        const char* type;
        const char* name;
        bool addEnabled;
    };
    const std::vector<Case> cases = {
        {"", "String", "", false},          {"sTitle:", "String", "Title", true}, {"dWhen:", "Date", "When", true},
        {"#Pages:", "Number", "Pages", true}, {"nMode:", "Name", "Mode", true},   {"bDone:", "Boolean", "Done", true},
        {"DWhen:", "Date", "When", true},   {"xOdd:", "String", "Odd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case uses a fresh dialog, because DoDialog closes the one it shows.
        auto d = fw::Window::Create<AddInfoDialog>();
        user.AnswerModal(kAddKey, [&](fw::Window& w) {
            auto& shown = static_cast<AddInfoDialog&>(w);
            // The entry's first character picks the type: "d" and "D" both give Date, and an
            // unknown letter such as "x" gives String. The name is the text between that character
            // and the colon. An empty entry gives String, no name and Add disabled.
            EXPECT_EQ(shown.PopupMenu1->Text(), c.type);
            EXPECT_EQ(shown.EditField1->Text(), c.name);
            EXPECT_EQ(shown.PushButton1->Enabled(), c.addEnabled);
            fw::ScriptedUser::Press(w, "Cancel");
        });
        // Cancel makes DoDialog return an empty string and close the dialog.
        EXPECT_EQ(d->DoDialog(c.entry), "");
        EXPECT_TRUE(d->IsClosed());
    }
}

TEST_F(AddInfoDialogTest, ReturnAddsAndEscapeCancelsFromTheKeyField) {
    struct Case {
        const char* key;
        const char* answer;
    };
    // Return in the key field presses Add, and the default String type gives "sDept:". Escape
    // cancels and gives an empty answer.
    for (const Case& c : {Case{"\r", "sDept:"}, Case{"\x1B", ""}}) {
        auto d = fw::Window::Create<AddInfoDialog>();
        user.AnswerModal(kAddKey, [&](fw::Window& w) { fw::ScriptedUser::TypeKeys(w, std::string("Dept") + c.key); });
        EXPECT_EQ(d->DoDialog(""), c.answer);
    }
    // Neither Return nor Escape counts as a refused character.
    EXPECT_EQ(user.Beeps(), 0);
}

// The type can be chosen without the mouse: Tab leaves the key field (no typed character, so no
// beep), Down chooses in the type menu, Tab goes on to the buttons, and Space presses one.
TEST_F(AddInfoDialogTest, TabLeavesTheKeyFieldForTheTypeAndTheButtons) {
    user.AnswerModal(kAddKey, [&](fw::Window& w) {
        auto& d = static_cast<AddInfoDialog&>(w);
        fw::ScriptedUser::TypeKeys(w, "Dept\t");
        EXPECT_TRUE(d.PopupMenu1->HasFocus());
        // Down chooses Date, the item after String, and Tab moves on to the Add button.
        fw::ScriptedUser::TypeKeys(w, "\x1f\t");
        EXPECT_EQ(d.PopupMenu1->Text(), "Date");
        EXPECT_TRUE(d.PushButton1->HasFocus());
        // Two Shift+Tabs step back past the type menu to the key field.
        fw::ScriptedUser::TypeKeys(w, "\x19\x19");
        EXPECT_TRUE(d.EditField1->HasFocus()) << "Shift+Tab goes back";
        // Tab, Tab and Space go back to Add and press it, keeping the Date chosen earlier.
        fw::ScriptedUser::TypeKeys(w, "\t\t ");
    });
    EXPECT_EQ(dialog->DoDialog(""), "dDept:");
    EXPECT_EQ(user.Beeps(), 0);
}

TEST_F(AddInfoDialogTest, AddAnswersTheTypeLetterTheNameAndAColon) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "sKey:"}, {1, "dKey:"}, {2, "#Key:"}, {3, "nKey:"}, {4, "bKey:"}};
    for (const auto& [typeIndex, answer] : cases) {
        auto d = fw::Window::Create<AddInfoDialog>();
        user.AnswerModal(kAddKey, AddKey("Key", typeIndex));
        // Each answer is the type letter, then the typed name, then a closing colon.
        EXPECT_EQ(d->DoDialog(""), answer);
    }
}

}  // namespace
}  // namespace quillark
