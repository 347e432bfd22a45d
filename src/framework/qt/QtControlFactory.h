// Makes the binder of a control by its kind; controls without a widget (contextual menus) get
// none.
#pragma once

#include <memory>

#include "framework/ui/Control.h"

class QWidget;

namespace fw::qt {

class QtControlView;
class QtWindowView;

class QtControlFactory {
public:
    // The caller owns the binder; nullptr for a control that shows no widget.
    static QtControlView* Make(const std::shared_ptr<Control>& control, QtWindowView& window, QWidget* parent);
};

}  // namespace fw::qt
