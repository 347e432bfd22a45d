/*
 * Shows one message in a modal window, with an alert icon, up to three push buttons and an
 * optional check box, and returns the pressed button's number. Instance keeps a weak pointer to
 * the window so later calls reuse the same window while it is open. DoDialog first runs Fill,
 * which sets the title, message and button 1. Only the overload with a check box caption then
 * shows the box. FillOptionalButtons comes after Fill because it compares captions that include
 * button 1's. Each button goes through ButtonPressed, which stores the answer and hides the
 * window; ShowAndAnswer then closes it and returns the answer.
 */
#include "shared/StandardDialog.h"

#include <memory>

#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"

namespace quillark {

namespace {
// A weak pointer does not own the window, so a window that has been freed drops out of it instead
// of being kept alive by this static.
std::weak_ptr<StandardDialog>& ImplicitInstance() {
    static std::weak_ptr<StandardDialog> instance;
    return instance;
}
}  // namespace

StandardDialog::StandardDialog() = default;

fw::Ref<StandardDialog> StandardDialog::Instance() {
    // lock gives null once the window is gone, and the IsClosed test keeps a window that is closed
    // but still held elsewhere from being reused.
    auto open = ImplicitInstance().lock();
    if (open && !open->IsClosed()) return fw::Ref<StandardDialog>(open);
    auto made = fw::Window::Create<StandardDialog>();
    // The new window is remembered so that later calls get it back until it is closed.
    ImplicitInstance() = made.Shared();
    return made;
}

void StandardDialog::Layout() {
    // The controls sit at fixed coordinates inside a 466 by 174 window, which is why the window is
    // neither resizeable nor maximizable.
    ApplyAttributes({{"Frame", static_cast<int>(fw::WindowFrame::MovableModal)},
                     {"Width", 466},
                     {"Height", 174},
                     {"MinWidth", 64},
                     {"MinHeight", 64},
                     {"MaxWidth", 32000},
                     {"MaxHeight", 32000},
                     {"Placement", static_cast<int>(fw::WindowPlacement::Default)},
                     {"Title", "Untitled"},
                     {"CloseButton", false},
                     {"Resizeable", false},
                     {"MinimizeButton", true},
                     {"MaximizeButton", false},
                     {"HasBackColor", false},
                     {"Visible", true},
                     {"FullScreen", false},
                     {"MenuBarVisible", true}});
}

void StandardDialog::CreateControls() { _CreateControls0(); }

void StandardDialog::_CreateControls0() {
    // The 32 by 32 canvas only draws the icon. Its Paint reads iconNum when it runs, so a new
    // iconNum shows only after the canvas is refreshed.
    auto canvas = AddControl<fw::Canvas>(
        "Canvas1", {{"Left", 13}, {"Top", 13}, {"Width", 32}, {"Height", 32}, {"EraseBackground", true}, {"AcceptFocus", false}});
    canvas->Paint = [this](const fw::Ref<fw::Graphics>& g) { Canvas1_Paint(g); };
    AddControl<fw::StaticText>("StaticText1", {{"Left", 56},
                                               {"Top", 13},
                                               {"Width", 390},
                                               {"Height", 101},
                                               {"Text", "Confirm operation"},
                                               {"Multiline", true},
                                               {"TextFont", "System"},
                                               {"TextSize", 12},
                                               {"TextColor", fw::RGB(0, 0, 0)},
                                               {"TextAlign", 0}});
    // Button 1 is the default button on the right, button 2 sits left of it and button 3 is far
    // left. The captions set here are only defaults that Fill and FillOptionalButtons replace.
    auto button1 = AddControl<fw::PushButton>("PushButton1", {{"Left", 329},
                                                              {"Top", 142},
                                                              {"Width", 117},
                                                              {"Height", 20},
                                                              {"Caption", "OK"},
                                                              {"Default", true},
                                                              {"TextFont", "System"},
                                                              {"TextSize", 12}});
    button1->Action = [this] { PushButton1_Action(); };
    auto button2 = AddControl<fw::PushButton>("PushButton2", {{"Left", 206},
                                                              {"Top", 142},
                                                              {"Width", 117},
                                                              {"Height", 20},
                                                              {"Caption", "Cancel"},
                                                              {"TextFont", "System"},
                                                              {"TextSize", 12}});
    button2->Action = [this] { PushButton2_Action(); };
    auto button3 = AddControl<fw::PushButton>("PushButton3", {{"Left", 13},
                                                              {"Top", 142},
                                                              {"Width", 117},
                                                              {"Height", 20},
                                                              {"Caption", "Help"},
                                                              {"TextFont", "System"},
                                                              {"TextSize", 12}});
    button3->Action = [this] { PushButton3_Action(); };
    // The box starts hidden and disabled. Only the check box overload of DoDialog shows it, and
    // ButtonPressed negates an answer only while the box is visible.
    AddControl<fw::CheckBox>("CheckBox1", {{"Left", 13},
                                           {"Top", 116},
                                           {"Width", 382},
                                           {"Height", 20},
                                           {"Caption", "Don't display this message again"},
                                           {"Value", false},
                                           {"TextFont", "Geneva"},
                                           {"TextSize", 10},
                                           {"Bold", true},
                                           {"Visible", false},
                                           {"Enabled", false}});
}

// Every case draws at the canvas origin. An iconNum outside 1 to 3 draws nothing and leaves the
// erased background.
void StandardDialog::Canvas1_Paint(const fw::Ref<fw::Graphics>& g) {
    switch (iconNum) {
    case 1: g->DrawCautionIcon(0, 0); break;
    case 2: g->DrawNoteIcon(0, 0); break;
    case 3: g->DrawStopIcon(0, 0); break;
    default: break;
    }
}

// For example, button 2 pressed with the box shown and ticked gives -2, and the same press with
// the box hidden gives 2. Hide ends the modal showing so ShowAndAnswer can go on.
void StandardDialog::ButtonPressed(int number) {
    buttonSelection = number;
    auto box = ControlNamed<fw::CheckBox>("CheckBox1");
    if (box->Visible() && box->Value()) buttonSelection = -number;
    Hide();
}

void StandardDialog::PushButton1_Action() { ButtonPressed(1); }
void StandardDialog::PushButton2_Action() { ButtonPressed(2); }
void StandardDialog::PushButton3_Action() { ButtonPressed(3); }

void StandardDialog::Fill(std::string_view title, std::string_view message, std::string_view button1) {
    SetTitle(title);
    ControlNamed<fw::StaticText>("StaticText1")->SetText(message);
    // Always, even empty: a blank default button that still answers 1.
    ControlNamed<fw::PushButton>("PushButton1")->SetCaption(button1);
}

// An empty caption disables and hides its button, so that button cannot answer. A button with a
// caption keeps the state it was created with.
void StandardDialog::FillOptionalButtons(std::string_view button2, std::string_view button3, int icon) {
    auto fillOrHide = [this](const char* name, std::string_view caption) {
        auto button = ControlNamed<fw::PushButton>(name);
        if (!caption.empty()) {
            button->SetCaption(caption);
        } else {
            button->SetEnabled(false);
            button->SetVisible(false);
        }
    };
    fillOrHide("PushButton2", button2);
    fillOrHide("PushButton3", button3);
    // Escape answers with the button that declines; a notice of one button it dismisses.
    const char* const buttons[] = {"PushButton1", "PushButton2", "PushButton3"};
    fw::Ref<fw::PushButton> declining;
    // The outer loop runs over the captions in order of preference, so Cancel wins over No and No
    // over Ignore, whichever button bears them. For example, Yes, No, Cancel gives Escape to the
    // Cancel button.
    for (const char* caption : {"Cancel", "No", "Ignore"}) {
        for (const char* name : buttons) {
            auto button = ControlNamed<fw::PushButton>(name);
            if (!declining && button->Visible() && button->Caption() == caption) declining = button;
        }
    }
    // This fallback covers only a one-button notice. With two or three buttons and no declining
    // caption, no button answers Escape.
    if (!declining && button2.empty() && button3.empty()) declining = ControlNamed<fw::PushButton>("PushButton1");
    // Every button's flag is set, and any earlier one is cleared, so at most one button answers
    // Escape.
    for (const char* name : buttons) {
        auto button = ControlNamed<fw::PushButton>(name);
        button->SetCancel(button == declining);
    }
    // The canvas is refreshed after iconNum changes so that its next Paint draws the new icon.
    iconNum = icon;
    ControlNamed<fw::Canvas>("Canvas1")->Refresh();
}

// buttonSelection stays 0 when the modal showing ends without a button press. Close marks the
// window closed, so Instance makes a fresh window for the next message.
int StandardDialog::ShowAndAnswer() {
    ShowModal();
    Close();
    return buttonSelection;
}

int StandardDialog::DoDialog(std::string_view title, std::string_view message, std::string_view button1,
                             std::string_view button2, std::string_view button3, int icon) {
    Fill(title, message, button1);
    FillOptionalButtons(button2, button3, icon);
    return ShowAndAnswer();
}

int StandardDialog::DoDialog(std::string_view title, std::string_view message, std::string_view button1,
                             std::string_view button2, std::string_view button3, std::string_view checkCaption,
                             int icon) {
    Fill(title, message, button1);
    auto box = ControlNamed<fw::CheckBox>("CheckBox1");
    if (!checkCaption.empty()) box->SetCaption(checkCaption);
    box->SetVisible(true);
    box->SetEnabled(true);
    FillOptionalButtons(button2, button3, icon);
    return ShowAndAnswer();
}

}  // namespace quillark
