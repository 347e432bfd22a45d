// A page panel: an empty area below its pages' controls, which show and hide with their page.
#pragma once

#include "framework/ui/PagePanel.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtPagePanelView : public QtControlView {
public:
    QtPagePanelView(const std::shared_ptr<PagePanel>& panel, QtWindowView& window, QWidget* parent);
};

}  // namespace fw::qt
