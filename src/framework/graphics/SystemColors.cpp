/*
 * Keeps one process-wide set of interface colours. It starts with the defaults in SystemColorSet,
 * and SetSystemColors replaces the whole set at once. Each getter returns a copy of the current
 * value.
 */
#include "framework/graphics/SystemColors.h"

namespace fw {

namespace {
SystemColorSet& Colors() {
    // A function-local static, so the defaults exist on first use whatever the order of
    // initialisation.
    static SystemColorSet colors;
    return colors;
}
}  // namespace

Color TextColor() { return Colors().text; }
Color HighlightColor() { return Colors().highlight; }
Color HighlightedTextColor() { return Colors().highlightedText; }
Color DarkTingeColor() { return Colors().darkTinge; }
Color FillColor() { return Colors().fill; }
Color DisabledHighlightColor() { return Colors().disabledHighlight; }
Color DisabledHighlightedTextColor() { return Colors().disabledHighlightedText; }
void SetSystemColors(const SystemColorSet& colors) { Colors() = colors; }

}  // namespace fw
