// PropertyListBox: owner-drawn cells. Header bands, the menu arrow and the ellipsis dots, every
// cell's text dimmed on disabled rows, and never a selection highlight or the "1"/"0" behind a
// check box.
#include "propertylist/PropertyListBox.h"

#include <algorithm>

#include "framework/graphics/SystemColors.h"
#include "shared/CommonLib.h"

namespace quillark {

fw::Color PropertyListBox::DimmedColor() const {
    const fw::Color text = fw::TextColor();
    return fw::HSV(text.Hue(), text.Saturation(), 0.5);
}

fw::Color PropertyListBox::MarkColor(bool enabled) const {
    return enabled && Enabled() ? fw::TextColor() : DimmedColor();
}

bool PropertyListBox::Event_CellBackgroundPaint(const fw::Ref<fw::Graphics>& g, int row, int column) {
    if (!IsPropertyRow(row)) {
        // The blank area below the rows.
        if (useFancyDisplay) {
            g->SetForeColor(fancyBackColor);
            g->FillRect(-1, 0, g->Width() + 1, g->Height());
        }
        return true;
    }
    rowHeight = g->Height();
    const int type = TypeOf(row);
    if (type == TypeGroup) {
        if (useFancyDisplay) {
            CommonLib::DrawGentleCurve(g, -1, 0, g->Width() + 1, g->Height(), fancyDisplayColor);
        } else {
            g->SetForeColor(fw::DarkTingeColor());
            g->FillRect(0, 0, g->Width(), g->Height());
        }
        return true;
    }
    if (useFancyDisplay) {
        g->SetForeColor(fancyBackColor);
        g->FillRect(-1, 0, g->Width() + 1, g->Height());
    }
    const bool enabled = StateOf(row);
    if (column == ArrowColumn && (type == TypeMenu || type == TypeCombo)) DrawPopupArrow(g, enabled);
    if (column == EllipsisColumn && (type == TypeReadOnlyText || type == TypeEditableText || type == TypeCombo))
        DrawEllipsis(g, enabled);
    return true;
}

bool PropertyListBox::Event_CellTextPaint(const fw::Ref<fw::Graphics>& g, int row, int column, int x, int y) {
    if (row < 0 || row >= ListCount()) return true;
    const int type = TypeOf(row);
    if (type == TypeCheckBox && column == ValueColumn) return true;  // the box alone shows the value
    const bool enabled = StateOf(row) && Enabled();
    fw::Color color;
    if (type == TypeGroup && useFancyDisplay) {
        // The text's brightness follows the band's: full or none, and a quarter step back from
        // that when disabled.
        const bool brightBand = fancyDisplayColor.Value() >= 0.5;
        const double value = enabled ? (brightBand ? 1.0 : 0.0) : (brightBand ? 0.75 : 0.25);
        const fw::Color text = fw::TextColor();
        color = fw::HSV(text.Hue(), text.Saturation(), value);
    } else {
        color = enabled ? fw::TextColor() : DimmedColor();
    }
    g->SetForeColor(color);
    g->DrawString(Cell(row, column), x, y, 0, false);
    return true;
}

void PropertyListBox::DrawEllipsis(const fw::Ref<fw::Graphics>& g, bool enabled) {
    // Three dots of two by two pixels standing on the text's baseline: single pixels are lost on
    // today's screens, and a bordered list shows only eight of the column's ten pixels.
    g->SetForeColor(MarkColor(enabled));
    const int baseline = EffectiveTextSize() - 1;
    for (int x : {0, 3, 6}) g->FillRect(x, baseline - 1, 2, 2);
}

void PropertyListBox::DrawPopupArrow(const fw::Ref<fw::Graphics>& g, bool enabled) {
    // Centred on the row, beside the value it opens a menu for.
    g->SetForeColor(MarkColor(enabled));
    const int top = std::max(0, (g->Height() - 5) / 2);
    g->FillPolygon({0, 0, top, 8, top, 4, top + 4});
}

}  // namespace quillark
