// The long-text editor: its form, OK and Cancel and the close box, the refused Return key, and
// the field following the window's size.
#include <string>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "propertylist/TextEditWindow.h"

namespace quillark {
namespace {

class TextEditWindowTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    // A reference into the session's scripted user, valid for as long as the fixture lives.
    fw::ScriptedUser& user = session.User();

    // Shows a new editor on `value` modally; `respond` acts as the user. Gives the result.
    std::pair<bool, fw::String> Edit(const fw::String& value, std::function<void(TextEditWindow&)> respond) {
        auto editor = fw::Window::Create<TextEditWindow>();
        editor->EditField1->SetText(value);
        // The answer is registered before `ShowModal` blocks and is matched by the window title;
        // focus goes to the field first, so typed keys land in it.
        user.AnswerModal("Edit Text", [respond](fw::Window& window) {
            auto& edit = dynamic_cast<TextEditWindow&>(window);
            edit.EditField1->SetFocus();
            respond(edit);
        });
        editor->ShowModal();
        // Once the modal loop returns, the editor is hidden, and the result is read from
        // `editResult` and the field's text.
        EXPECT_FALSE(editor->Visible());
        return {editor->editResult, editor->EditField1->Text()};
    }
};

TEST_F(TextEditWindowTest, TheFormIsALargeFieldAboveCancelAndOK) {
    auto editor = fw::Window::Create<TextEditWindow>();
    EXPECT_EQ(editor->Title(), "Edit Text");
    EXPECT_EQ(editor->Frame(), fw::WindowFrame::MovableModal);
    // The field below is 558 by 318, one pixel narrower and 49 pixels shorter than the window, and
    // these margins stay the same after a resize.
    EXPECT_EQ(editor->Width(), 559);
    EXPECT_EQ(editor->Height(), 367);
    EXPECT_EQ(editor->MinWidth(), 64);
    EXPECT_EQ(editor->MaxHeight(), 32000);
    EXPECT_TRUE(editor->Resizeable());
    EXPECT_TRUE(editor->CloseButton());
    EXPECT_TRUE(editor->Visible()) << "visible from creation";
    EXPECT_FALSE(editor->editResult);

    EXPECT_EQ(editor->PushButton1->Caption(), "OK");
    EXPECT_TRUE(editor->PushButton1->Default());
    EXPECT_EQ(editor->PushButton2->Caption(), "Cancel");
    EXPECT_FALSE(editor->PushButton2->Cancel()) << "Escape does what the close box does";
    // Cancel sits left of OK.
    EXPECT_LT(editor->PushButton2->Left(), editor->PushButton1->Left());
    EXPECT_EQ(editor->EditField1->Width(), 558);
    EXPECT_EQ(editor->EditField1->Height(), 318);
    EXPECT_TRUE(editor->EditField1->Multiline());
    EXPECT_TRUE(editor->EditField1->ScrollbarVertical());
    EXPECT_FALSE(editor->EditField1->ScrollbarHorizontal());
    EXPECT_FALSE(editor->EditField1->Border());
    EXPECT_FALSE(editor->EditField1->AcceptTabs());
    // The named lookup finds the same control as the member.
    EXPECT_EQ(editor->ControlNamed<fw::EditField>("EditField1"), editor->EditField1);
}

TEST_F(TextEditWindowTest, OnlyOKAcceptsTheText) {
    EXPECT_EQ(Edit("as it was", [](TextEditWindow& w) { fw::ScriptedUser::Press(w, "OK"); }),
              (std::pair<bool, fw::String>{true, "as it was"}));
    // Builds a responder that types and then presses the named button; an empty name closes the
    // window through its close box instead.
    auto typeThen = [](const char* button) {
        return [button](TextEditWindow& w) {
            fw::ScriptedUser::TypeKeys(w, "typed");
            if (*button) fw::ScriptedUser::Press(w, button);
            else w.UserClose();
        };
    };
    EXPECT_FALSE(Edit("", typeThen("Cancel")).first);
    EXPECT_FALSE(Edit("", typeThen("")).first) << "the close box counts as Cancel";
    EXPECT_EQ(Edit("", typeThen("OK")), (std::pair<bool, fw::String>{true, "typed"}));
    // Typed text is added after the existing text, and the mixed "\r" and "\n" line ends are kept
    // as given.
    EXPECT_EQ(Edit("first\rsecond\nthird", typeThen("OK")).second, "first\rsecond\nthirdtyped")
        << "the line ends a caller put in stay";
}

TEST_F(TextEditWindowTest, ReturnBeepsTabEntersNothingAndEscapeCancels) {
    const auto result = Edit("abc", [](TextEditWindow& w) {
        // "x" is entered, Return only beeps, and Tab moves the focus out of the field without
        // entering a tab.
        fw::ScriptedUser::TypeKeys(w, "x\r\t");
        EXPECT_TRUE(w.Visible()) << "Return pressed no button";
        EXPECT_EQ(w.EditField1->Text(), "abcx");
        EXPECT_FALSE(w.EditField1->HasFocus()) << "Tab moved on";
        // Escape ends the dialog the way the close box does, so the result is false.
        fw::ScriptedUser::TypeKeys(w, "\x1b");
    });
    EXPECT_EQ(result, (std::pair<bool, fw::String>{false, "abcx"}));
    // The single beep is the one from Return.
    EXPECT_EQ(user.Beeps(), 1);
}

TEST_F(TextEditWindowTest, TheFieldGrowsWithTheWindowAndTheButtonsKeepToTheCorner) {
    auto editor = fw::Window::Create<TextEditWindow>();
    editor->UserResized(700, 500);
    // The same margins as the form: 700 - 1 = 699 and 500 - 49 = 451.
    EXPECT_EQ(editor->EditField1->Width(), 699);
    EXPECT_EQ(editor->EditField1->Height(), 451);
    for (const auto& button : {editor->PushButton1, editor->PushButton2}) {
        EXPECT_EQ(button->Height(), 20);
        // Each button keeps an 18-pixel gap to the bottom edge.
        EXPECT_EQ(500 - button->Top() - button->Height(), 18);
    }
    // The buttons keep their distance from the right edge: OK stays 85 pixels and Cancel 166
    // pixels from it.
    EXPECT_EQ(700 - editor->PushButton1->Left(), 559 - 474);
    EXPECT_EQ(700 - editor->PushButton2->Left(), 559 - 393);
}

}  // namespace
}  // namespace quillark
