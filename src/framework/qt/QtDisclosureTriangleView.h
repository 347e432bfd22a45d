// A disclosure triangle: a small button that draws a triangle pointing right (closed) or down
// (open); a click toggles it through the model.
#pragma once

#include "framework/ui/DisclosureTriangle.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtDisclosureTriangleView : public QtControlView {
public:
    QtDisclosureTriangleView(const std::shared_ptr<DisclosureTriangle>& triangle, QtWindowView& window,
                             QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;
};

}  // namespace fw::qt
