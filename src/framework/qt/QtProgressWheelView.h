// A progress wheel: a ring of spokes that turns while it is shown.
#pragma once

#include "framework/ui/ProgressWheel.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtProgressWheelView : public QtControlView {
public:
    QtProgressWheelView(const std::shared_ptr<ProgressWheel>& wheel, QtWindowView& window, QWidget* parent);
};

}  // namespace fw::qt
