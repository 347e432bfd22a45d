// Replays what a Graphics recorded onto a QPainter, at an origin, in order, with the colour and
// font of each call; and draws the three alert icons (our own drawings).
#pragma once

#include <QPainter>

#include "framework/graphics/Graphics.h"

namespace fw::qt {

class QtGraphicsPainter {
public:
    // What becomes of a line of text that runs past the right edge of the graphics.
    enum class TextOverflow { Clip, Elide };

    static void Replay(QPainter& painter, const Graphics& graphics, QPoint origin,
                       TextOverflow overflow = TextOverflow::Clip);
    static void DrawAlertIcon(QPainter& painter, Graphics::Op icon, QPoint topLeft);
};

}  // namespace fw::qt
