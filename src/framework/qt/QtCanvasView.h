// A canvas: its backdrop picture, then what its Paint event draws, at every paint.
#pragma once

#include "framework/ui/Canvas.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtCanvasView : public QtControlView {
public:
    QtCanvasView(const std::shared_ptr<Canvas>& canvas, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;
};

}  // namespace fw::qt
