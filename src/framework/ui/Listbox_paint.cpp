// Listbox: geometry, column widths and painting.
#include "framework/ui/Listbox.h"

#include <algorithm>

#include "framework/runtime/PaintGuard.h"
#include "framework/graphics/SystemColors.h"
#include "framework/ui/UiBackend.h"

namespace fw {

namespace {
// Side of the square check box in pixels; CheckBoxBounds places it and TextPosition moves a check
// box cell's text past it.
constexpr int kCheckBoxSize = 12;
constexpr int kCellPadding = 3;

// Reports whether any recorded FillRect call used exactly this colour; PaintCell uses it to tell
// whether an owner's background handler filled the highlight itself.
bool FilledWith(const Graphics& g, Color color) {
    for (const Graphics::Call& call : g.Calls())
        if (call.op == Graphics::Op::FillRect && call.color == color) return true;
    return false;
}

// The font TextPosition measures with: bold when either the cell or the whole control is bold,
// matching what PaintCell sets on its Graphics.
FontSpec FontOf(const RectControl& control, bool bold) {
    FontSpec font;
    font.font = control.TextFont();
    font.size = control.EffectiveTextSize();
    font.bold = bold || control.Bold();
    font.italic = control.Italic();
    return font;
}
}  // namespace

// The bar shows only when enabled and the rows' total height exceeds the area below the heading,
// border and horizontal bar. Example: 100 rows of 20 pixels give 2000, more than an area of 300,
// so it shows. The product is taken in long long so a large row count cannot overflow int.
bool Listbox::VerticalScrollBarShown() const {
    if (!scrollBarVertical_) return false;
    const int area = Height() - RowsTop() - (border_ ? 1 : 0) - (scrollBarHorizontal_ ? ScrollBarWidth : 0);
    return static_cast<long long>(ListCount()) * RowHeight() > area;
}

// Widths are cached: they are recomputed only after invalidation, or when the control's width, the
// vertical bar's presence or the column count differs from the cache.
void Listbox::ComputeWidths() const {
    const bool scrollBar = VerticalScrollBarShown();
    if (widthsValid_ && widthsForWidth_ == Width() && widthsForScrollBar_ == scrollBar &&
        static_cast<int>(widths_.size()) == columnCount_)
        return;
    const int border = border_ ? 1 : 0;
    // The width shared out among columns: the control minus both border pixels and any scroll bar,
    // never below zero.
    const int inner = std::max(0, Width() - 2 * border - (scrollBar ? ScrollBarWidth : 0));
    widths_.assign(static_cast<std::size_t>(columnCount_), 0);
    std::vector<int> shares(static_cast<std::size_t>(columnCount_), 0);
    // Columns past the last comma-separated entry get an empty entry, which counts as one share.
    const int entries = columnWidths_.empty() ? 0 : CountFields(columnWidths_, ",");
    long long fixed = 0;
    int totalShares = 0;
    for (int c = 0; c < columnCount_; ++c) {
        // An entry is empty (one share), "N%" of the inner width clamped to 0..100, "N*" or a lone
        // "*" as a weighted share, or else a pixel width clamped to 0..100000.
        const String entry = c < entries ? Trim(NthField(columnWidths_, ",", c + 1)) : String();
        auto& width = widths_[static_cast<std::size_t>(c)];
        if (entry.empty()) {
            shares[static_cast<std::size_t>(c)] = 1;
        } else if (entry.back() == '%') {
            const double percent = std::clamp(Val(entry), 0.0, 100.0);
            width = static_cast<int>(inner * percent / 100.0);
        } else if (entry.back() == '*') {
            // A lone "*" weighs 1; otherwise the number from Val, clamped to 0..1000, so a weight
            // of 0 leaves the column without width.
            const double weight = entry.size() == 1 ? 1.0 : Val(entry);
            shares[static_cast<std::size_t>(c)] = std::clamp(ToInteger(weight), 0, 1000);
        } else {
            width = std::clamp(ToInteger(Val(entry)), 0, 100000);
        }
        // Only pixel and percent columns add here; share columns are still 0 at this point.
        fixed += width;
        totalShares += shares[static_cast<std::size_t>(c)];
    }
    // Example: inner 300, entries "100,*,2*": fixed 100 leaves 200 over 3 shares, so column 1 gets
    // 66 and column 2 gets 133; the pixel lost to integer division stays unassigned.
    if (totalShares > 0) {
        // When fixed columns already exceed the inner width, share columns get 0 rather than a
        // negative width.
        const long long left = std::max<long long>(0, inner - fixed);
        for (int c = 0; c < columnCount_; ++c) {
            const int share = shares[static_cast<std::size_t>(c)];
            if (share > 0) widths_[static_cast<std::size_t>(c)] = static_cast<int>(left * share / totalShares);
        }
    }
    widthsForWidth_ = Width();
    widthsForScrollBar_ = scrollBar;
    widthsValid_ = true;
}

// A column outside 0..columnCount_-1 has width 0.
int Listbox::ColumnWidth(int column) const {
    if (column < 0 || column >= columnCount_) return 0;
    ComputeWidths();
    return widths_[static_cast<std::size_t>(column)];
}

// Relative to the control's left; a column past the last gives the right edge of the last column.
int Listbox::ColumnLeft(int column) const {
    ComputeWidths();
    int x = border_ ? 1 : 0;
    for (int c = 0; c < column && c < columnCount_; ++c) x += widths_[static_cast<std::size_t>(c)];
    return x;
}

// Zero-width columns can never be hit; the border or space right of the last column gives -1.
int Listbox::ColumnAt(int x) const {
    ComputeWidths();
    int left = border_ ? 1 : 0;
    for (int c = 0; c < columnCount_; ++c) {
        const int width = widths_[static_cast<std::size_t>(c)];
        if (width > 0 && x >= left && x < left + width) return c;
        left += width;
    }
    return -1;
}

// Without an explicit height a row is the text size plus 6, e.g. 12 gives 18.
int Listbox::RowHeight() const { return defaultRowHeight_ > 0 ? defaultRowHeight_ : EffectiveTextSize() + 6; }

int Listbox::HeadingHeight() const { return hasHeading_ ? EffectiveTextSize() + 8 : 0; }

int Listbox::RowsTop() const { return (border_ ? 1 : 0) + HeadingHeight(); }

// Rows scrolled above the first shown one get tops above RowsTop.
int Listbox::RowTop(int row) const { return RowsTop() + (row - scrollPosition_) * RowHeight(); }

// Not bounded by ListCount; callers check the row. Example: RowsTop 1, row height 18, scroll
// position 5, y 40 gives 5 + 39 / 18 = 7.
int Listbox::RowAt(int y) const {
    if (y < RowsTop()) return -1;
    return scrollPosition_ + (y - RowsTop()) / RowHeight();
}

// Rounds up so a partly shown last row counts, e.g. area 100 with rows of 18 gives 6; ScrollToShow
// subtracts that partial row again.
int Listbox::VisibleRowCount() const {
    const int area = Height() - RowsTop() - (border_ ? 1 : 0) - (scrollBarHorizontal_ ? ScrollBarWidth : 0);
    if (area <= 0) return 0;
    return (area + RowHeight() - 1) / RowHeight();
}

Listbox::Rect Listbox::CellBounds(int row, int column) const {
    return {ColumnLeft(column), RowTop(row), ColumnWidth(column), RowHeight()};
}

// Relative to the cell and the same for every cell: 3 pixels in, centred vertically, e.g. a row of
// 18 gives top 3.
Listbox::Rect Listbox::CheckBoxBounds(int row, int column) const {
    const int height = RowHeight();
    return {kCellPadding, std::max(0, (height - kCheckBoxSize) / 2), kCheckBoxSize, kCheckBoxSize};
}

// x and y come out relative to the cell; y is the text baseline, the centred line's top plus the
// font ascent.
void Listbox::TextPosition(int row, int column, int& x, int& y) const {
    const Rect cell = CellBounds(row, column);
    UiBackend& ui = UiBackend::Current();
    const FontSpec font = FontOf(*this, CellBold(row, column));
    int left = kCellPadding;
    // A check box cell's text starts past the box and a 4-pixel gap: 3 + 12 + 4 = 19.
    if (EffectiveCellType(row, column) == TypeCheckbox) left += kCheckBoxSize + 4;
    int alignment = CellAlignment(row, column);
    if (alignment == AlignDefault) alignment = ColumnAlignment(column);
    const int textWidth = ui.TextWidth(font, Cell(row, column));
    switch (alignment) {
    case AlignRight: x = cell.width - kCellPadding - textWidth; break;
    // Example: cell 100 wide, left 3, text 40 wide gives 3 + 57 / 2 = 31.
    case AlignCenter: x = left + (cell.width - left - textWidth) / 2; break;
    default: x = left; break;
    }
    // A text too wide for its cell starts at the margin whatever its alignment, so that its end,
    // not its first letters, is what runs out of the cell, and the backend ends it in an ellipsis.
    x = std::max(x, left);
    y = (cell.height - ui.TextLineHeight(font)) / 2 + ui.TextAscent(font);
}

// Returns a new cell-sized Graphics: the owner's background handler draws first, then the list's
// highlight goes beneath it, then the text, then the borders.
Ref<Graphics> Listbox::PaintCell(int row, int column) {
    const PaintGuard painting;  // the owner's paint handlers may yield
    const Rect cell = CellBounds(row, column);
    auto g = MakeRef<Graphics>(cell.width, cell.height);
    g->SetTextFont(TextFont());
    g->SetTextSize(EffectiveTextSize());
    g->SetItalic(Italic());
    // A row past ListCount, in the blank area, gets only the owner's background.
    const bool isRow = row >= 0 && row < ListCount();
    g->SetBold(Bold() || (isRow && CellBold(row, column)));
    g->SetForeColor(TextColor());
    const bool live = IsLive();
    // True from the handler means the owner took over the background, so the list adds no
    // highlight of its own.
    const bool backgroundDrawn = live && Event_CellBackgroundPaint(g, row, column);
    if (!isRow) return g;
    const bool enabled = Enabled();
    const Color highlight = enabled ? HighlightColor() : DisabledHighlightColor();
    // An owner fills the system's highlight whatever the list's state: a disabled list shows it
    // as the platform shows a disabled selection.
    if (!enabled && Selected(row)) g->RecolorFilledRects(HighlightColor(), highlight);
    // Left to the list, the selection highlight goes below whatever the owner drew.
    const bool highlighted = !backgroundDrawn && Selected(row);
    if (highlighted) g->FillRectBelow(0, 0, cell.width, cell.height, highlight);
    // Text that stands on the highlight, the list's own or one the owner filled in, takes the
    // highlighted-text colour, as it does in the platform's lists; a disabled list's, the
    // platform's disabled one, which stays legible on the disabled highlight.
    const bool onHighlight = highlighted || (Selected(row) && FilledWith(*g, highlight));
    if (onHighlight) {
        g->SetForeColor(enabled ? HighlightedTextColor() : DisabledHighlightedTextColor());
    } else {
        const Color text = TextColor();
        // A disabled list's ordinary text keeps the colour's hue and saturation at half value.
        g->SetForeColor(enabled ? text : HSV(text.Hue(), text.Saturation(), 0.5));
    }
    int x = 0;
    int y = 0;
    TextPosition(row, column, x, y);
    // The owner's text handler gets the computed position and may draw the text instead of the
    // list.
    const bool textDrawn = live && Event_CellTextPaint(g, row, column, x, y);
    if (!textDrawn) g->DrawString(Cell(row, column), x, y);
    // Borders over everything else, as the platform list draws them.
    auto border = [&](int kind, int x1, int y1, int x2, int y2, int dx, int dy) {
        // dx and dy point into the cell; thick adds a second line beside the first, double a line
        // two pixels in, leaving a gap.
        if (kind == BorderDefault || kind == BorderNone) return;
        g->SetForeColor(kind == BorderThinDotted ? RGB(128, 128, 128) : TextColor());
        g->DrawLine(x1, y1, x2, y2);
        if (kind == BorderThick) g->DrawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
        if (kind == BorderDouble) g->DrawLine(x1 + 2 * dx, y1 + 2 * dy, x2 + 2 * dx, y2 + 2 * dy);
    };
    const int right = cell.width - 1;
    const int bottom = cell.height - 1;
    border(CellBorderTop(row, column), 0, 0, right, 0, 0, 1);
    border(CellBorderBottom(row, column), 0, bottom, right, bottom, 0, -1);
    border(CellBorderLeft(row, column), 0, 0, 0, bottom, 1, 0);
    border(CellBorderRight(row, column), right, 0, right, bottom, -1, 0);
    return g;
}

}  // namespace fw
