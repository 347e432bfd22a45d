/*
 * Records drawing calls instead of drawing. Record appends a Call that captures the colour and
 * font state in force at that moment, and each public draw method then fills in its coordinates
 * and extras. FillRectBelow and RecolorFilledRects edit the list after the fact, and the order of
 * calls_ is the order a backend replays them in.
 */
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace fw {

Graphics::Graphics(int width, int height) : width_(std::max(0, width)), height_(std::max(0, height)) {}

// The reference points into calls_ and is invalidated by the next emplace_back, so callers fill it
// in at once.
Graphics::Call& Graphics::Record(Op op) {
    Call& call = calls_.emplace_back();
    call.op = op;
    call.color = foreColor_;
    call.textFont = textFont_;
    call.textSize = textSize_;
    call.bold = bold_;
    call.italic = italic_;
    call.underline = underline_;
    return call;
}

void Graphics::FillRect(int x, int y, int width, int height) {
    Record(Op::FillRect).coords = {x, y, width, height};
}

void Graphics::FillRectBelow(int x, int y, int width, int height, Color color) {
    // Recording first captures the current font state in a copy. The copy is then popped off the
    // end and moved to the front, so it is replayed before everything already drawn.
    Call call = Record(Op::FillRect);
    calls_.pop_back();
    call.color = color;
    call.coords = {x, y, width, height};
    calls_.insert(calls_.begin(), std::move(call));
}

void Graphics::RecolorFilledRects(Color from, Color to) {
    // Only fill calls change; outlines, lines and text in the same colour keep it.
    for (Call& call : calls_)
        if (call.op == Op::FillRect && call.color == from) call.color = to;
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    Record(Op::DrawRect).coords = {x, y, width, height};
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    Record(Op::DrawLine).coords = {x1, y1, x2, y2};
}

void Graphics::FillPolygon(const std::vector<int>& points) {
    // Element 0 is unused; a trailing odd element has no partner and is dropped.
    std::vector<int> pairs;
    if (points.size() > 1) {
        // Example: 6 elements give (6 - 1) / 2 * 2 = 4, so elements 1 to 4 make two points and
        // element 5 is dropped.
        const std::size_t count = (points.size() - 1) / 2 * 2;
        pairs.assign(points.begin() + 1, points.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    }
    Record(Op::FillPolygon).coords = std::move(pairs);
}

void Graphics::DrawString(std::string_view text, int x, int y, int wrapWidth, bool condense) {
    Call& call = Record(Op::DrawString);
    call.coords = {x, y};
    call.text = String(text);
    call.wrapWidth = wrapWidth;
    call.condense = condense;
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int x, int y) {
    // A nil picture records nothing at all, not even an empty call.
    if (!picture) return;
    Call& call = Record(Op::DrawPicture);
    call.coords = {x, y};
    call.picture = picture;
}

void Graphics::DrawCautionIcon(int x, int y) { Record(Op::DrawCautionIcon).coords = {x, y}; }
void Graphics::DrawNoteIcon(int x, int y) { Record(Op::DrawNoteIcon).coords = {x, y}; }
void Graphics::DrawStopIcon(int x, int y) { Record(Op::DrawStopIcon).coords = {x, y}; }

}  // namespace fw
