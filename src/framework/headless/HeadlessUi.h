// The user-interface backend of tests and of runs without a display: windows have no native
// side, text is measured with fixed proportions, and everything a person would answer (modal
// windows, contextual menus, file dialogs) goes to the ScriptedUser.
#pragma once

#include "framework/ui/UiBackend.h"

namespace fw {

class HeadlessUi final : public UiBackend {
public:
    static HeadlessUi& Instance();

    void WindowShowing(Window& window) override {}
    void ModalStarted(Window& window) override;
    void WakeNestedLoops() override {}
    int PopUpMenu(ContextualMenu& menu, Window* window, int x, int y) override;
    Ref<FolderItem> RunFileDialog(FolderItemDialog& dialog, Window* parent) override;
    void Beep() override;
    void RefreshRequested(Window& window, const Control* control, int left, int top, int width,
                          int height) override;

    // About 0.6 of the size per character, an ascent of 0.8 and a line of 1.25 times the size.
    int TextWidth(const FontSpec& font, std::string_view text) override;
    int TextAscent(const FontSpec& font) override;
    int TextLineHeight(const FontSpec& font) override;
};

}  // namespace fw
