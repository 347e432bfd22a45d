// A push button as a QPushButton. It takes no keyboard focus, as on the old toolkit; Return and
// Escape reach the window's default and cancel buttons through the model.
#pragma once

#include "framework/ui/PushButton.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtPushButtonView : public QtControlView {
public:
    QtPushButtonView(const std::shared_ptr<PushButton>& button, QtWindowView& window, QWidget* parent);

    int FittedHeight() const override;

protected:
    void Sync(ControlAspect aspect) override;

private:
    PushButton& button_;
};

}  // namespace fw::qt
