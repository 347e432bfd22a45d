/*
 * An About window. Instance brings back an About window that is already open, or creates one.
 * Layout gives it a fixed-size movable modal frame. CreateControls adds an OK button, three
 * centred labels and two canvases backed by bundled pictures. When the window opens, Event_Open
 * puts the application's name into the empty label and masks the badge with its bundled mask
 * picture. The OK button closes the window.
 */
#include "app/AboutBox.h"

#include "app/BundlePictures.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "shared/AppServices.h"

namespace quillark {

namespace {
// Attribute values are passed as ints here, as with Frame and Placement, so the alignment enum is
// converted once for all the labels.
constexpr int kCentred = static_cast<int>(fw::StaticText::Alignment::Center);
}

fw::Ref<AboutBox> AboutBox::Instance() {
    // Returning the frontmost open box means a second request shows the existing window rather
    // than stacking a new one.
    if (auto open = fw::FrontmostWindowOf<AboutBox>()) return open;
    return fw::Window::Create<AboutBox>();
}

void AboutBox::Layout() {
    // Controls are placed against these fixed sizes: the OK button ends at 410 + 20 = 430, leaving
    // 9 pixels above the bottom edge at 439.
    ApplyAttributes({{"Frame", static_cast<int>(fw::WindowFrame::MovableModal)},
                     {"Width", 317},
                     {"Height", 439},
                     {"Placement", static_cast<int>(fw::WindowPlacement::Default)},
                     {"Title", "About Quillark"},
                     {"CloseButton", true},
                     {"Resizeable", false},
                     {"MinimizeButton", false},
                     {"MaximizeButton", false},
                     {"Visible", true}});
}

void AboutBox::CreateControls() { _CreateControls0(); }

void AboutBox::_CreateControls0() {
    // The button is centred: 119 + 80 / 2 = 159, against a window midpoint of 317 / 2 = 158.5.
    // Being the default, it also answers the Return key.
    auto ok = AddControl<fw::PushButton>("PushButton1", {{"Left", 119},
                                                         {"Top", 410},
                                                         {"Width", 80},
                                                         {"Height", 20},
                                                         {"Caption", "OK"},
                                                         {"Default", true},
                                                         {"TextFont", "System"},
                                                         {"TextSize", 12}});
    ok->Action = [this] { PushButton1_Action(); };
    // The label starts empty. Event_Open fills it from App().namestring, so it shows whatever name
    // the running application object set, such as the bench's name.
    AddControl<fw::StaticText>("StaticText2", {{"Left", 11},
                                               {"Top", 277},
                                               {"Width", 300},
                                               {"Height", 16},
                                               {"Text", ""},
                                               {"Multiline", false},
                                               {"TextFont", "System"},
                                               {"TextSize", 12},
                                               {"TextColor", fw::RGB(0, 0, 0)},
                                               {"TextAlign", kCentred}});
    AddControl<fw::StaticText>("StaticText3", {{"Left", 11},
                                               {"Top", 296},
                                               {"Width", 300},
                                               {"Height", 16},
                                               {"Text", "Batch editing of PDF documents"},
                                               {"Multiline", true},
                                               {"TextFont", "Geneva"},
                                               {"TextSize", 10},
                                               {"TextColor", fw::RGB(0, 0, 0)},
                                               {"TextAlign", kCentred}});
    AddControl<fw::StaticText>("StaticText4", {{"Left", 11},
                                               {"Top", 388},
                                               {"Width", 300},
                                               {"Height", 14},
                                               {"Text", "Free software, made by the Quillark developers"},
                                               {"Multiline", true},
                                               {"TextFont", "Geneva"},
                                               {"TextSize", 9},
                                               {"TextColor", fw::RGB(0, 0, 0)},
                                               {"TextAlign", kCentred}});
    // The badge canvas is centred the same way: 132 + 55 / 2 = 159.5.
    auto badgeCanvas = AddControl<fw::Canvas>("Canvas1", {{"Left", 132}, {"Top", 315}, {"Width", 55}, {"Height", 73}});
    badgeCanvas->SetBackdrop(BundlePictures::badge());
    auto logoCanvas = AddControl<fw::Canvas>("Canvas2", {{"Left", 29}, {"Top", 3}, {"Width", 265}, {"Height", 263}});
    logoCanvas->SetBackdrop(BundlePictures::logo());
}

void AboutBox::Event_Open() {
    ControlNamed<fw::StaticText>("StaticText2")->SetText(App().namestring);
    fw::Ref<fw::Picture> badge = ControlNamed<fw::Canvas>("Canvas1")->Backdrop();
    fw::Ref<fw::Picture> mask = BundlePictures::badgeMask();
    // If either picture is missing, the badge is shown without a mask rather than failing.
    if (!badge || !mask) return;
    // The create argument asks Mask for a mask that can be drawn on. The bundled mask is drawn
    // into it at the origin, so it lines up with the badge.
    badge->Mask(/*create*/ true)->Graphics()->DrawPicture(mask, 0, 0);
}

void AboutBox::PushButton1_Action() { Close(); }

}  // namespace quillark
