/*
 * Sends each thing a person would see or answer to the ScriptedUser singleton and measures text
 * with integer arithmetic on the font size and length alone, so sizes never depend on installed
 * fonts.
 */
#include "framework/headless/HeadlessUi.h"

#include "framework/text/Text.h"
#include "framework/headless/ScriptedUser.h"

namespace fw {

HeadlessUi& HeadlessUi::Instance() {
    static HeadlessUi instance;
    return instance;
}

void HeadlessUi::ModalStarted(Window& window) { ScriptedUser::Instance().ModalShown(window); }

int HeadlessUi::PopUpMenu(ContextualMenu& menu, Window*, int, int) {
    return ScriptedUser::Instance().MenuShown(menu);
}

Ref<FolderItem> HeadlessUi::RunFileDialog(FolderItemDialog& dialog, Window*) {
    return ScriptedUser::Instance().FileDialogShown(dialog);
}

void HeadlessUi::Beep() { ScriptedUser::Instance().BeepSounded(); }

void HeadlessUi::RefreshRequested(Window& window, const Control* control, int left, int top, int width,
                                  int height) {
    ScriptedUser::Instance().RefreshRequested(window, control, {left, top, width, height});
}

int HeadlessUi::TextWidth(const FontSpec& font, std::string_view text) {
    const int perTen = font.bold ? 7 : 6;
    // Adding half the divisor rounds to nearest: a 12-point plain text with Len of 3 gives
    // (3*12*6+5)/10 = 221/10 = 22, and bold gives (252+5)/10 = 25.
    return (Len(text) * font.size * perTen + 5) / 10;
}

int HeadlessUi::TextAscent(const FontSpec& font) { return (font.size * 8 + 5) / 10; }

// For size 12 this is (60+2)/4 = 15, which is 1.25 times the size rounded.
int HeadlessUi::TextLineHeight(const FontSpec& font) { return (font.size * 5 + 2) / 4; }

}  // namespace fw
