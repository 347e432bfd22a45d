// Windows built from forms: construction order, lookup by name, showing and the window list,
// anchoring, page panels, keys, and a closed window that code still refers to.
#include "framework/ui/Window.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/CheckBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/runtime/Timer.h"
#include "framework/headless/HeadlessSession.h"

namespace {

using namespace std::chrono_literals;

// Logs each construction hook in the order Create calls it, and the window writes into a vector
// that the test owns and keeps alive.
class RecordingWindow : public fw::Window {
public:
    explicit RecordingWindow(std::vector<std::string>& log) : log_(log) {}

protected:
    void Layout() override {
        log_.push_back("Layout");
        // The form is stored visible, yet Event_Open below sees it hidden: it shows only after
        // building ends.
        ApplyAttributes({{"Title", "Recorder"}, {"Width", 300}, {"Height", 200}, {"Visible", true}});
    }
    void CreateControls() override {
        log_.push_back("CreateControls");
        auto button = AddControl<fw::PushButton>("PushButton1", {{"Caption", "OK"}, {"Default", true}});
        // Each control gets its own Open handler so the log shows the order in which controls
        // open.
        button->Open = [this] { log_.push_back("PushButton1.Open"); };
        auto text = AddControl<fw::StaticText>("StaticText1", {{"Text", "Hello"}});
        text->Open = [this] { log_.push_back("StaticText1.Open"); };
    }
    void AddMenuHandlers() override { log_.push_back("AddMenuHandlers"); }
    void Event_Open() override { log_.push_back(std::string("Open, visible ") + (Visible() ? "yes" : "no")); }

private:
    std::vector<std::string>& log_;
};

class WindowTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
};

TEST_F(WindowTest, BuildsAttributesThenControlsThenOpenEvents) {
    std::vector<std::string> log;
    auto window = fw::Window::Create<RecordingWindow>(log);
    // Attributes come first, then controls, then menu handlers, then each control's Open in add
    // order, and the window's Open last.
    const std::vector<std::string> expected = {"Layout",           "CreateControls",    "AddMenuHandlers",
                                               "PushButton1.Open", "StaticText1.Open",  "Open, visible no"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(window->Visible()) << "a form stored visible shows once it is built";
    EXPECT_EQ(window->Title(), "Recorder");
    EXPECT_EQ(window->ControlCount(), 2);
    // ControlAt is zero-based in add order, and Index reports the same position.
    EXPECT_EQ(window->ControlAt(1)->Name(), "StaticText1");
    EXPECT_EQ(window->ControlAt(1)->Index(), 1);
}

TEST_F(WindowTest, FindsControlsByNameAndRaisesNilObjectForMissingOnes) {
    std::vector<std::string> log;
    auto window = fw::Window::Create<RecordingWindow>(log);
    EXPECT_EQ(window->FindControl("statictext1")->Name(), "StaticText1") << "names ignore ASCII case";
    EXPECT_TRUE(window->FindControl("Nothing").IsNil());
    EXPECT_EQ(window->ControlNamed<fw::StaticText>("StaticText1")->Text(), "Hello");
    // ControlNamed throws instead of returning nil, both for a missing name and for a control of
    // another kind.
    EXPECT_THROW(window->ControlNamed<fw::StaticText>("Nothing"), fw::NilObjectException);
    EXPECT_THROW(window->ControlNamed<fw::StaticText>("PushButton1"), fw::NilObjectException)
        << "a control of another kind is no control of the kind asked for";
}

TEST_F(WindowTest, UnknownFormAttributesAreFormErrors) {
    auto window = fw::Window::Create();
    // Unknown names throw for window attributes and control attributes alike; the last line lists
    // attributes that are accepted.
    EXPECT_THROW(window->ApplyAttributes({{"Colour", 3}}), std::invalid_argument);
    EXPECT_THROW(window->AddControl<fw::PushButton>("PushButton1", {{"Capton", "OK"}}), std::invalid_argument);
    EXPECT_NO_THROW(window->ApplyAttributes({{"MacProcID", 0}, {"Composite", false}, {"LiveResize", false}}));
}

class BrokenForm : public fw::Window {
protected:
    // The misspelled attribute makes CreateControls throw during Create.
    void CreateControls() override { AddControl<fw::PushButton>("PushButton1", {{"Captoin", "OK"}}); }
};

TEST_F(WindowTest, AFormThatCannotBeBuiltLeavesNoWindowBehind) {
    // The half-built window must not remain in the window list.
    EXPECT_THROW(fw::Window::Create<BrokenForm>(), std::invalid_argument);
    EXPECT_EQ(fw::WindowCount(), 0);
    auto made = fw::Window::Create();
    // NewControl builds a control from a kind value rather than a type argument, and ControlNamed
    // still finds it under its type.
    auto list = made->NewControl(fw::ControlKind::Listbox, "ListBox1", {{"ColumnCount", 3}});
    EXPECT_EQ(list->Kind(), fw::ControlKind::Listbox);
    EXPECT_EQ(made->ControlNamed<fw::Listbox>("ListBox1")->ColumnCount(), 3);
}

TEST_F(WindowTest, ClosedWindowStaysSafeToUseAndDispatchesNothing) {
    auto window = fw::Window::Create();
    auto status = window->AddControl<fw::StaticText>("StaticText2", {{"Text", "Status: Stopped"}});
    auto button = window->AddControl<fw::PushButton>("PushButton1", {{"Caption", "Run"}});
    int presses = 0;
    button->Action = [&] { ++presses; };
    int ticks = 0;
    // Mode 0 at first; after the close the job switches it to 2 and runs the clock 5 s, many
    // periods, yet no tick comes.
    auto timer = window->AddTimer("Timer1", {{"Mode", 0}, {"Period", 1000}});
    timer->SetAction([&] { ++ticks; });
    window->Show();
    ASSERT_EQ(fw::WindowCount(), 1);

    window->Close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(fw::WindowCount(), 0) << "a closed window leaves the window list";

    // A job that still holds the window writes its status and restarts its polling.
    status->SetText("Status: Processing");
    // The controls of a closed window still keep the values written to them.
    EXPECT_EQ(status->Text(), "Status: Processing");
    window->SetHeight(62);
    timer->SetMode(2);
    session.AdvanceClock(5s);
    EXPECT_EQ(ticks, 0) << "the timers of a closed window are dead";
    button->UserPress();
    EXPECT_EQ(presses, 0) << "nothing is dispatched to a closed window";
    // Show does not bring a closed window back.
    window->Show();
    EXPECT_FALSE(window->Visible());
    // Lookup still works and returns the very same control object.
    EXPECT_EQ(window->ControlNamed<fw::StaticText>("StaticText2").Get(), status.Get());
}

class KeepOpenWindow : public fw::Window {
public:
    bool keep = true;
    int closeEvents = 0;

protected:
    // Returning true cancels the close, and Event_Close runs only for a close that goes through.
    bool Event_CancelClose(bool) override { return keep; }
    void Event_Close() override { ++closeEvents; }
};

TEST_F(WindowTest, CancelCloseKeepsTheWindowOpen) {
    auto window = fw::Window::Create<KeepOpenWindow>();
    window->Close();
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(window->closeEvents, 0);
    window->keep = false;
    window->Close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(window->closeEvents, 1);
    // A second Close on a closed window raises no second Close event.
    window->Close();
    EXPECT_EQ(window->closeEvents, 1) << "a window closes once";
}

TEST_F(WindowTest, WindowsAreListedFrontToBackWithHiddenOnesBehind) {
    auto a = fw::Window::Create();
    auto b = fw::Window::Create();
    auto c = fw::Window::Create();
    a->SetTitle("a");
    b->SetTitle("b");
    c->SetTitle("c");
    // Joins the titles from front to back.
    auto order = [] {
        std::string titles;
        for (int i = 0; i < fw::WindowCount(); ++i) titles += fw::WindowAt(i)->Title();
        return titles;
    };
    // Each new window goes to the front, so the last one created comes first.
    EXPECT_EQ(order(), "cba");
    a->Show();
    // Show brings a to the front.
    EXPECT_EQ(order(), "acb");
    c->Hide();
    // Hide moves c behind every shown window.
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(fw::FrontWindow().Get(), a.Get());
    // An index past the last window gives nil rather than throwing.
    EXPECT_TRUE(fw::WindowAt(3).IsNil());
    // No open window is of that type, so the result is null.
    EXPECT_EQ(fw::FrontmostWindowOf<KeepOpenWindow>().Get(), nullptr);
}

TEST_F(WindowTest, LockedControlsFollowTheWindowEdges) {
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Width", 559}, {"Height", 367}, {"MinWidth", 64}, {"MinHeight", 64}});
    auto field = window->AddControl<fw::EditField>(
        "EditField1", {{"Left", 0}, {"Top", 0}, {"Width", 558}, {"Height", 318}, {"LockLeft", true},
                       {"LockTop", true}, {"LockRight", true}, {"LockBottom", true}});
    auto ok = window->AddControl<fw::PushButton>(
        "PushButton1", {{"Left", 474}, {"Top", 329}, {"Width", 69}, {"Height", 20}, {"LockRight", true}, {"LockBottom", true}});
    // Locked on all four sides, the field keeps its margins: right 559 − 558 = 1 and bottom 367 −
    // 318 = 49, so at 700 by 500 it becomes 699 by 451. The button is locked right and bottom
    // only, so it keeps 16 on the right (559 − 543) and 18 below (367 − 349). It moves to 700 − 16
    // − 69 = 615 and 500 − 18 − 20 = 462 with its size unchanged.
    window->UserResized(700, 500);
    EXPECT_EQ(field->Width(), 699);
    EXPECT_EQ(field->Height(), 451);
    EXPECT_EQ(ok->Left(), 615);
    EXPECT_EQ(ok->Top(), 462);
    EXPECT_EQ(window->Height() - (ok->Top() + ok->Height()), 18) << "the button keeps its distance from the bottom";
    EXPECT_EQ(ok->Width(), 69);

    // User resizing stops at MinWidth, while the program's own Set calls below ignore both the
    // minimum and MaxHeight.
    window->UserResized(10, 10);
    EXPECT_EQ(window->Width(), 64) << "the user cannot make it smaller than its minimum";
    window->SetMaxHeight(375);
    window->SetHeight(400);
    EXPECT_EQ(window->Height(), 400) << "the program may set any size";
    window->SetHeight(62);
    EXPECT_EQ(window->Height(), 62);
}

TEST_F(WindowTest, AStretchedControlGetsItsSizeBackAfterTheWindowWasSmallerThanIt) {
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Width", 497}, {"Height", 400}});
    auto list = window->AddControl<fw::Listbox>(
        "ListBox6", {{"Left", 8}, {"Top", 99}, {"Width", 481}, {"Height", 275}, {"LockLeft", true},
                     {"LockTop", true}, {"LockRight", true}, {"LockBottom", true}});
    // The list keeps 26 below it (400 − 99 − 275). At height 62 that leaves 62 − 26 − 99 = −63,
    // and at 100 it leaves −25, so the height stays 0 both times.
    window->SetHeight(62);
    EXPECT_EQ(list->Height(), 0);
    window->SetHeight(100);
    EXPECT_EQ(list->Height(), 0) << "still smaller than the distance it keeps";
    // The height is worked out from the kept margin again, 400 − 26 − 99 = 275, instead of growing
    // from 0 by what the window gained.
    window->SetHeight(400);
    EXPECT_EQ(list->Height(), 275) << "not 338: the distance to the bottom edge is kept";
    // Width works the same way, with 8 kept on each side: 10 gives 0 and 497 gives 481 again.
    window->SetWidth(10);
    window->SetWidth(497);
    EXPECT_EQ(list->Width(), 481);
}

TEST_F(WindowTest, ControlsOnAPageShowOnlyWithTheirPage) {
    auto window = fw::Window::Create();
    // Value picks the page shown, and a control whose InitialParent names the panel is shown only
    // while its PanelIndex equals that value.
    auto panel = window->AddControl<fw::PagePanel>("tabpanel1", {{"PanelCount", 7}, {"Value", 0}});
    auto onPage1 = window->AddControl<fw::PushButton>("BevelButton1", {{"InitialParent", "tabpanel1"}, {"PanelIndex", 1}});
    auto onPage0 = window->AddControl<fw::CheckBox>("CheckBox1", {{"PanelIndex", 0}, {"InitialParent", "tabpanel1"}});
    EXPECT_FALSE(onPage1->IsShown());
    EXPECT_TRUE(onPage0->IsShown());
    panel->SetValue(1);
    EXPECT_TRUE(onPage1->IsShown());
    EXPECT_FALSE(onPage0->IsShown());
    EXPECT_TRUE(onPage0->Visible()) << "the control's own flag stays";
    // Hiding the panel hides its page's controls as well.
    panel->SetVisible(false);
    EXPECT_FALSE(onPage1->IsShown());
    int presses = 0;
    onPage1->Action = [&] { ++presses; };
    onPage1->UserPress();
    EXPECT_EQ(presses, 0) << "a control out of sight takes no clicks";
    // InitialParent must name a control the window already has.
    EXPECT_THROW(window->AddControl<fw::PushButton>("X", {{"InitialParent", "nopanel"}}), std::invalid_argument);
}

TEST_F(WindowTest, KeysGoToTheFocusedFieldThenToTheDefaultButton) {
    auto window = fw::Window::Create();
    auto field = window->AddControl<fw::EditField>("EditField1");
    auto add = window->AddControl<fw::PushButton>("PushButton1", {{"Caption", "Add"}, {"Default", true}});
    auto cancel = window->AddControl<fw::PushButton>("PushButton2", {{"Caption", "Cancel"}, {"Cancel", true}});
    std::string pressed;
    add->Action = [&] { pressed += "add "; };
    cancel->Action = [&] { pressed += "cancel "; };
    std::vector<std::string> keys;
    // Returning true swallows the key; returning false lets the field take it.
    field->KeyDown = [&](const fw::String& key) {
        keys.push_back(key);
        return key == " ";  // the blank is refused
    };
    int changes = 0;
    field->TextChange = [&] { ++changes; };
    field->SetFocus();

    // Of a, blank and b only the letters enter, so TextChange fires twice.
    fw::ScriptedUser::TypeKeys(*window, "a b");
    EXPECT_EQ(field->Text(), "ab");
    EXPECT_EQ(changes, 2);
    // Backspace removes the last character.
    fw::ScriptedUser::TypeKeys(*window, "\x08");
    EXPECT_EQ(field->Text(), "a");
    // The field's KeyDown sees Return and Escape first and returns false, so Return goes to the
    // Default button and Escape to the Cancel button.
    window->UserKey("\r");
    window->UserKey("\x1b");
    EXPECT_EQ(pressed, "add cancel ");
    EXPECT_EQ(keys.size(), 6u) << "KeyDown sees every key first, Return and Escape too";

    // A field that swallows Return keeps the default button from answering it.
    field->KeyDown = [](const fw::String& key) { return key == "\r"; };
    window->UserKey("\r");
    EXPECT_EQ(pressed, "add cancel ");
    add->SetEnabled(false);
    field->KeyDown = nullptr;
    // UserKey reports whether anything took the key.
    EXPECT_FALSE(window->UserKey("\r")) << "a disabled default button takes no Return";
}

TEST_F(WindowTest, MultilineFieldTakesReturnAndRefusesTabUnlessAsked) {
    auto window = fw::Window::Create();
    auto field = window->AddControl<fw::EditField>("EditField1", {{"Multiline", true}, {"AcceptTabs", false}});
    auto other = window->AddControl<fw::EditField>("EditField2");
    field->SetText("one");
    field->SetFocus();
    // In a multiline field Return enters a line break instead of reaching a default button.
    window->UserKey("\r");
    window->UserKey("x");
    EXPECT_EQ(field->Text(), "one\nx");
    window->UserKey("\t");
    EXPECT_EQ(field->Text(), "one\nx") << "Tab does not enter the text";
    EXPECT_TRUE(other->HasFocus()) << "Tab moves on to the next field";
}

// Tab and Shift+Tab walk every control that takes input, in form order, past hidden, disabled
// and refusing ones; Space presses a focused button and toggles a focused box; Up and Down
// choose in a focused popup menu; a field that filters its keys never sees Tab.
TEST_F(WindowTest, TheKeyboardReachesEveryControlAsOnEveryDesktop) {
    auto window = fw::Window::Create();
    auto field = window->AddControl<fw::EditField>("Name");
    window->AddControl<fw::StaticText>("Label", {{"Text", "Type:"}});
    auto box = window->AddControl<fw::CheckBox>("Again", {{"Caption", "Again"}});
    auto menu = window->AddControl<fw::PopupMenu>("Type", {{"InitialValue", "String\rDate\rNumber"}, {"ListIndex", 0}});
    window->AddControl<fw::EditField>("Hidden", {{"Visible", false}});
    window->AddControl<fw::PushButton>("Disabled", {{"Enabled", false}});
    window->AddControl<fw::CheckBox>("Refuses", {{"AcceptFocus", false}});
    auto cancel = window->AddControl<fw::PushButton>("Cancel", {{"Caption", "Cancel"}, {"Cancel", true}});
    auto add = window->AddControl<fw::PushButton>("Add", {{"Caption", "Add"}, {"Default", true}});
    std::string pressed;
    add->Action = [&] { pressed += "add "; };
    cancel->Action = [&] { pressed += "cancel "; };
    std::vector<std::string> filtered;
    field->KeyDown = [&](const fw::String& key) {
        filtered.push_back(key);
        return key.size() == 1 && (key[0] < 'a' || key[0] > 'z');  // letters only
    };
    // Showing the window focuses Name, its first control that takes the keyboard.
    window->Show();
    ASSERT_TRUE(field->HasFocus());

    // The focus order skips Label, Hidden, Disabled and Refuses: Name, Again, Type, Cancel, Add,
    // then round to Name. \x19 goes backward, so one step from Name lands on Add and four land on
    // Again.
    const struct {
        const char* keys;
        const char* focus;
    } walks[] = {
        {"\t", "Again"}, {"\t\t", "Type"}, {"\t\t\t", "Cancel"}, {"\t\t\t\t", "Add"},
        {"\t\t\t\t\t", "Name"}, {"\x19", "Add"}, {"\x19\x19\x19\x19", "Again"}, {"\t\x19", "Name"},
    };
    for (const auto& walk : walks) {
        field->SetFocus();
        fw::ScriptedUser::TypeKeys(*window, walk.keys);
        auto focus = window->Focus();
        // The message prints each backward step as S so a failing walk is readable.
        EXPECT_EQ(focus ? focus->Name() : fw::String(), walk.focus) << fw::ReplaceAll(walk.keys, "\x19", "S");
    }
    EXPECT_EQ(filtered, std::vector<std::string>{}) << "Tab is no typed character";

    field->SetFocus();
    // Step by step: a and b enter the field; Tab goes to Again and Space ticks it; Tab goes to
    // Type, where Down three times from String reaches Number and stays, and Up gives Date; Tab
    // goes to Cancel and Space presses it; Tab goes to Add and Space presses it.
    fw::ScriptedUser::TypeKeys(*window, "ab\t \t\x1f\x1f\x1f\x1e\t \t ");
    EXPECT_EQ(field->Text(), "ab");
    EXPECT_TRUE(box->Value()) << "Space toggled the box";
    EXPECT_EQ(menu->Text(), "Date") << "Down three times, the last past the end, then Up";
    EXPECT_EQ(pressed, "cancel add ");
    EXPECT_TRUE(add->HasFocus());
    // With Add focused and also the default button, Return presses it once more.
    fw::ScriptedUser::TypeKeys(*window, "\r");
    EXPECT_EQ(pressed, "cancel add add ");
}

// Escape cancels a dialog: its cancel button, else what its close box does; a dialog with
// neither keeps it, and so does a window that is no dialog.
TEST_F(WindowTest, EscapeCancelsADialog) {
    const struct {
        const char* name;
        bool cancelButton;
        bool closeBox;
        bool modal;
        const char* after;
    } cases[] = {
        {"cancel button", true, true, true, "cancel pressed, shown"},
        {"close box only", false, true, true, "closed"},
        {"neither", false, false, true, "shown"},
        {"no dialog", false, true, false, "shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = fw::Window::Create();
        // Frame 1 is what makes the window a dialog here, and CloseButton gives it its close box.
        window->ApplyAttributes({{"Title", "Dialog"}, {"CloseButton", c.closeBox}, {"Frame", c.modal ? 1 : 0}});
        std::string after;
        if (c.cancelButton) {
            auto cancel = window->AddControl<fw::PushButton>("Cancel", {{"Caption", "Cancel"}, {"Cancel", true}});
            cancel->Action = [&] { after += "cancel pressed, "; };
        }
        // After Escape this records whether the window closed, and it hides a window still shown
        // so that ShowModal can return.
        auto press = [&](fw::Window& w) {
            fw::ScriptedUser::TypeKeys(w, "\x1b");
            after += w.IsClosed() ? "closed" : "shown";
            if (!w.IsClosed()) w.Hide();
        };
        if (c.modal) {
            // Given a callback instead of a button name, the scripted user runs it on the shown
            // modal.
            session.User().AnswerModal("Dialog", press);
            window->ShowModal();
        } else {
            window->Show();
            press(*window);
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(WindowTest, AWindowThatOpensFocusesItsFirstControlThatTakesTheKeyboard) {
    struct Case {
        const char* name;
        std::function<void(fw::Window&)> build;
        const char* expected;  // "" for none
    };
    // These controls are passed over in the first case: a later list takes precedence over the
    // enabled button, and the others are disabled, hidden or refuse focus.
    auto controls = [](fw::Window& w) {
        w.AddControl<fw::PushButton>("PushButton1", {{"Caption", "OK"}});
        w.AddControl<fw::StaticText>("StaticText1", {{"Text", "Name:"}});
        w.AddControl<fw::EditField>("Disabled", {{"Enabled", false}});
        w.AddControl<fw::Listbox>("Hidden", {{"Visible", false}});
        w.AddControl<fw::EditField>("Refuses", {{"AcceptFocus", false}});
    };
    const std::vector<Case> cases = {
        {"the first one that is shown, enabled and accepts focus",
         [&](fw::Window& w) {
             controls(w);
             w.AddControl<fw::Listbox>("ListBox1");
             w.AddControl<fw::EditField>("EditField1");
         },
         "ListBox1"},
        {"without a field or list, the first button or box",
         [](fw::Window& w) {
             w.AddControl<fw::StaticText>("StaticText1", {{"Text", "Name:"}});
             w.AddControl<fw::PushButton>("PushButton1", {{"Caption", "OK"}, {"Visible", false}});
             w.AddControl<fw::CheckBox>("CheckBox1", {{"Caption", "Again"}});
         },
         "CheckBox1"},
        {"none without a control that takes the keyboard",
         [](fw::Window& w) { w.AddControl<fw::StaticText>("StaticText1", {{"Text", "Name:"}}); },
         ""},
        {"the one code chose before the window showed",
         [&](fw::Window& w) {
             w.AddControl<fw::EditField>("EditField1");
             w.AddControl<fw::EditField>("EditField2")->SetFocus();
         },
         "EditField2"},
    };
    for (const Case& c : cases) {
        auto window = fw::Window::Create();
        c.build(*window);
        // The focus is chosen when the window shows, keeping any control that code focused before
        // that.
        window->Show();
        auto focus = window->Focus();
        EXPECT_EQ(focus ? focus->Name() : fw::String(), c.expected) << c.name;
    }
}

}  // namespace
