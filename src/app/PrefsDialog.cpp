/*
 * Builds the preferences window from attribute lists and binds its three buttons to their actions.
 * Event_Open copies the stored scripterrors and newusethreads values into the two check boxes. OK
 * writes the boxes back into the application's preferences and hides the window. Cancel reloads
 * the stored values into the boxes before hiding, so unconfirmed edits are not shown next time.
 * Controls are found again by the names given in _CreateControls0.
 */
#include "app/PrefsDialog.h"

#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "shared/AppServices.h"

namespace quillark {

fw::Ref<PrefsDialog> PrefsDialog::Instance() {
    // An existing dialog is returned rather than a second one being made.
    if (auto open = fw::FrontmostWindowOf<PrefsDialog>()) return open;
    return fw::Window::Create<PrefsDialog>();
}

void PrefsDialog::Layout() {
    // With no close box, the dialog is left only through OK or Cancel.
    ApplyAttributes({{"Frame", static_cast<int>(fw::WindowFrame::MovableModal)},
                     {"Width", 337},
                     {"Height", 163},
                     {"Placement", static_cast<int>(fw::WindowPlacement::Default)},
                     {"Title", "Preferences"},
                     {"CloseButton", false},
                     {"Resizeable", false},
                     {"MinimizeButton", false},
                     {"MaximizeButton", false},
                     {"Visible", true}});
}

void PrefsDialog::CreateControls() { _CreateControls0(); }

void PrefsDialog::_CreateControls0() {
    // Both boxes start unchecked; the real values arrive from ShowStoredValues in Event_Open.
    AddControl<fw::CheckBox>("CheckBox1", {{"Left", 38},
                                           {"Top", 14},
                                           {"Width", 293},
                                           {"Height", 20},
                                           {"Caption", "Show script and expression errors"},
                                           {"Value", false},
                                           {"TextFont", "System"},
                                           {"TextSize", 12}});
    AddControl<fw::CheckBox>("CheckBox2", {{"Left", 38},
                                           {"Top", 46},
                                           {"Width", 334},
                                           {"Height", 20},
                                           {"Caption", "Process jobs in a separate thread"},
                                           {"Value", false},
                                           {"TextFont", "System"},
                                           {"TextSize", 12}});
    auto ok = AddControl<fw::PushButton>("PushButton1", {{"Left", 251},
                                                         {"Top", 129},
                                                         {"Width", 69},
                                                         {"Height", 20},
                                                         {"Caption", "OK"},
                                                         {"Default", true},
                                                         {"TextFont", "System"},
                                                         {"TextSize", 12}});
    // Each Action captures this, which works because the buttons belong to the dialog they call
    // back into.
    ok->Action = [this] { PushButton1_Action(); };
    auto cancel = AddControl<fw::PushButton>("PushButton2", {{"Left", 169},
                                                             {"Top", 129},
                                                             {"Width", 69},
                                                             {"Height", 20},
                                                             {"Caption", "Cancel"},
                                                             {"Cancel", true},
                                                             {"TextFont", "System"},
                                                             {"TextSize", 12}});
    cancel->Action = [this] { PushButton2_Action(); };
    auto reset = AddControl<fw::PushButton>("PushButton3", {{"Left", 38},
                                                            {"Top", 82},
                                                            {"Width", 180},
                                                            {"Height", 20},
                                                            {"Caption", "Reset all warnings"},
                                                            {"TextFont", "System"},
                                                            {"TextSize", 12}});
    reset->Action = [this] { PushButton3_Action(); };
}

void PrefsDialog::ShowStoredValues() {
    const auto& prefs = App().prefs;
    // MainApp::Event_Open sets newusethreads to true when it is missing, but gives scripterrors no
    // such default.
    ControlNamed<fw::CheckBox>("CheckBox1")->SetValue(prefs->GetBoolean("scripterrors"));
    ControlNamed<fw::CheckBox>("CheckBox2")->SetValue(prefs->GetBoolean("newusethreads"));
}

void PrefsDialog::Event_Open() { ShowStoredValues(); }

void PrefsDialog::PushButton1_Action() {
    const auto& prefs = App().prefs;
    // Both values are written whether or not they changed.
    prefs->Set("scripterrors", ControlNamed<fw::CheckBox>("CheckBox1")->Value());
    prefs->Set("newusethreads", ControlNamed<fw::CheckBox>("CheckBox2")->Value());
    Hide();
}

void PrefsDialog::PushButton2_Action() {
    // Restoring the boxes first discards unconfirmed clicks before the window is hidden.
    ShowStoredValues();
    Hide();
}

void PrefsDialog::PushButton3_Action() {
    // The reset takes effect at once, so a later Cancel does not undo it. The button is then
    // disabled, and this class never enables it again.
    App().prefs->Set("afterprocnowarn", false);
    ControlNamed<fw::PushButton>("PushButton3")->SetEnabled(false);
}

}  // namespace quillark
