// A bevel button as a QToolButton: its caption, its icon picture, or both.
#pragma once

#include "framework/ui/BevelButton.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtBevelButtonView : public QtControlView {
public:
    QtBevelButtonView(const std::shared_ptr<BevelButton>& button, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;

private:
    BevelButton& button_;
};

}  // namespace fw::qt
