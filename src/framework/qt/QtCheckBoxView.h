// A check box as a QCheckBox.
#pragma once

#include "framework/ui/CheckBox.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtCheckBoxView : public QtControlView {
public:
    QtCheckBoxView(const std::shared_ptr<CheckBox>& box, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;

private:
    CheckBox& box_;
};

}  // namespace fw::qt
