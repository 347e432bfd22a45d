/*
 * Maps each control kind to its Qt binder type. Make switches on the control's Kind and passes the
 * shared model to MakeView. MakeView downcasts the model to the matching model class and builds
 * the binder with the window view and parent widget. A contextual menu, a failed downcast or a
 * kind outside the switch yields nullptr, so callers must test the result before using it.
 */
#include "framework/qt/QtControlFactory.h"

#include "framework/qt/QtBevelButtonView.h"
#include "framework/qt/QtCanvasView.h"
#include "framework/qt/QtCheckBoxView.h"
#include "framework/qt/QtDisclosureTriangleView.h"
#include "framework/qt/QtEditFieldView.h"
#include "framework/qt/QtListboxView.h"
#include "framework/qt/QtPagePanelView.h"
#include "framework/qt/QtPopupMenuView.h"
#include "framework/qt/QtProgressBarView.h"
#include "framework/qt/QtProgressWheelView.h"
#include "framework/qt/QtPushButtonView.h"
#include "framework/qt/QtSeparatorView.h"
#include "framework/qt/QtStaticTextView.h"

namespace fw::qt {

namespace {
// Returns nullptr rather than a binder of the wrong type when the control's dynamic type does not
// match the model class its kind names. The binder's constructor receives the downcast shared
// pointer, which shares ownership of the control.
template <class Model, class View>
QtControlView* MakeView(const std::shared_ptr<Control>& control, QtWindowView& window, QWidget* parent) {
    auto model = std::dynamic_pointer_cast<Model>(control);
    return model ? new View(model, window, parent) : nullptr;
}
}  // namespace

QtControlView* QtControlFactory::Make(const std::shared_ptr<Control>& control, QtWindowView& window, QWidget* parent) {
    switch (control->Kind()) {
    case ControlKind::PushButton: return MakeView<PushButton, QtPushButtonView>(control, window, parent);
    case ControlKind::BevelButton: return MakeView<BevelButton, QtBevelButtonView>(control, window, parent);
    case ControlKind::StaticText: return MakeView<StaticText, QtStaticTextView>(control, window, parent);
    case ControlKind::CheckBox: return MakeView<CheckBox, QtCheckBoxView>(control, window, parent);
    case ControlKind::EditField: return MakeView<EditField, QtEditFieldView>(control, window, parent);
    case ControlKind::PopupMenu: return MakeView<PopupMenu, QtPopupMenuView>(control, window, parent);
    case ControlKind::PagePanel: return MakeView<PagePanel, QtPagePanelView>(control, window, parent);
    case ControlKind::ProgressBar: return MakeView<ProgressBar, QtProgressBarView>(control, window, parent);
    case ControlKind::ProgressWheel: return MakeView<ProgressWheel, QtProgressWheelView>(control, window, parent);
    case ControlKind::Separator: return MakeView<Separator, QtSeparatorView>(control, window, parent);
    case ControlKind::DisclosureTriangle:
        return MakeView<DisclosureTriangle, QtDisclosureTriangleView>(control, window, parent);
    case ControlKind::Canvas: return MakeView<Canvas, QtCanvasView>(control, window, parent);
    case ControlKind::Listbox: return MakeView<Listbox, QtListboxView>(control, window, parent);
    // Contextual menus get no binder, because they place no widget on the window's content.
    case ControlKind::ContextualMenu: return nullptr;
    }
    // Reached only for a kind value outside the listed enumerators, such as one cast from an
    // integer.
    return nullptr;
}

}  // namespace fw::qt
