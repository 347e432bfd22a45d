// A separator as a sunken QFrame line, horizontal when it is wider than high.
#pragma once

#include "framework/ui/Separator.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtSeparatorView : public QtControlView {
public:
    QtSeparatorView(const std::shared_ptr<Separator>& separator, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;
};

}  // namespace fw::qt
