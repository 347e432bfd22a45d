// A popup menu as a QComboBox; a choice the user makes goes to the model, which raises Change.
#pragma once

#include "framework/ui/PopupMenu.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtPopupMenuView : public QtControlView {
public:
    QtPopupMenuView(const std::shared_ptr<PopupMenu>& menu, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;

private:
    PopupMenu& menu_;
};

}  // namespace fw::qt
