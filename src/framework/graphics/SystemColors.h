// The system's interface colours: text, the selection highlight and the text on it (and both as a disabled control
// shows them), the darker tinge of headers and the window fill. Headless runs use fixed values; the Qt backend takes
// them from its palette.
#pragma once

#include "framework/graphics/Color.h"

namespace fw {

struct SystemColorSet {
    Color text = RGB(0, 0, 0);
    Color highlight = RGB(181, 213, 255);
    Color highlightedText = RGB(0, 0, 0);
    Color darkTinge = RGB(214, 214, 214);
    Color fill = RGB(236, 236, 236);
    Color disabledHighlight = RGB(212, 212, 212);
    Color disabledHighlightedText = RGB(112, 112, 112);
};

Color TextColor();
Color HighlightColor();
Color HighlightedTextColor();
Color DarkTingeColor();
Color FillColor();
Color DisabledHighlightColor();
Color DisabledHighlightedTextColor();
void SetSystemColors(const SystemColorSet& colors);

}  // namespace fw
