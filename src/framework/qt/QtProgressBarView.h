// A progress bar as a QProgressBar without its percentage text.
#pragma once

#include "framework/ui/ProgressBar.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtProgressBarView : public QtControlView {
public:
    QtProgressBarView(const std::shared_ptr<ProgressBar>& bar, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;

private:
    ProgressBar& bar_;
};

}  // namespace fw::qt
