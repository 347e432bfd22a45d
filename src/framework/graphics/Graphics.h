// A drawing context: a canvas's Paint event, a list cell's paint events and a picture's contents
// draw through it. It records every call with the colour and font in force, in order; the headless
// backend hands that record to tests, and the Qt backend replays it onto the widget or image.
// Coordinates are pixels from the context's top-left corner and may go below 0 (the list's cell
// painters draw from -1).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class Picture;

class Graphics {
public:
    enum class Op {
        FillRect,
        DrawRect,
        DrawLine,
        FillPolygon,
        DrawString,
        DrawPicture,
        DrawCautionIcon,
        DrawNoteIcon,
        DrawStopIcon,
    };

    // One recorded call. `coords` holds x, y, width, height for rectangles; x1, y1, x2, y2 for a
    // line; the x, y pairs of a polygon; x, y (baseline start) for a string; x, y for a picture
    // or an icon.
    struct Call {
        Op op;
        Color color;
        std::vector<int> coords;
        String text;
        Ref<Picture> picture;
        String textFont;
        int textSize = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int wrapWidth = 0;
        bool condense = false;
    };

    Graphics(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color color) { foreColor_ = color; }

    // Font state; the list sets it to the cell's font before its paint events.
    const String& TextFont() const { return textFont_; }
    void SetTextFont(std::string_view font) { textFont_ = String(font); }
    int TextSize() const { return textSize_; }  // points; 0 is the system's standard size
    void SetTextSize(int size) { textSize_ = size; }
    bool Bold() const { return bold_; }
    void SetBold(bool bold) { bold_ = bold; }
    bool Italic() const { return italic_; }
    void SetItalic(bool italic) { italic_ = italic; }
    bool Underline() const { return underline_; }
    void SetUnderline(bool underline) { underline_ = underline; }

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    // Both end points are drawn.
    void DrawLine(int x1, int y1, int x2, int y2);
    // The framework's point array: element 0 is not used, then x, y pairs from index 1.
    void FillPolygon(const std::vector<int>& points);
    // x, y is the start of the baseline. A wrap width above 0 breaks the text into lines of that
    // width.
    void DrawString(std::string_view text, int x, int y, int wrapWidth = 0, bool condense = false);
    // At the picture's natural size, uncut. A nil picture draws nothing.
    void DrawPicture(const Ref<Picture>& picture, int x, int y);
    // The system's 32 x 32 alert icons.
    void DrawCautionIcon(int x, int y);
    void DrawNoteIcon(int x, int y);
    void DrawStopIcon(int x, int y);

    // For the framework: a filled rectangle below everything drawn so far (a list's default
    // background when the owner's paint event left it to the list).
    void FillRectBelow(int x, int y, int width, int height, Color color);
    // For the framework: filled rectangles drawn so far in `from` take `to` (a disabled list's
    // owner-filled selection).
    void RecolorFilledRects(Color from, Color to);

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    Call& Record(Op op);

    int width_;
    int height_;
    Color foreColor_{};
    String textFont_ = "System";
    int textSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    std::vector<Call> calls_;
};

}  // namespace fw
