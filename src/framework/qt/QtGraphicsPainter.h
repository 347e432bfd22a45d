// Replays what a Graphics recorded onto a QPainter, at an origin, in order, with the colour and
// font of each call; and draws the three alert icons (our own drawings).
#pragma once

#include <QPainter>

#include "framework/graphics/Graphics.h"

namespace fw::qt {

class QtGraphicsPainter {
public:
    static void Replay(QPainter& painter, const Graphics& graphics, QPoint origin);
    static void DrawAlertIcon(QPainter& painter, Graphics::Op icon, QPoint topLeft);
};

}  // namespace fw::qt
