// A progress wheel: turns while it is visible, to show that work goes on.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class ProgressWheel : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::ProgressWheel; }
};

}  // namespace fw
