// A separator line, horizontal or vertical by its shape.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class Separator : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::Separator; }
};

}  // namespace fw
