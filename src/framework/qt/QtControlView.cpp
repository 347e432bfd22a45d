/*
 * Implements the half that every control binder shares. Attach records the widget, filters its
 * events, registers this view with the model and pushes every aspect through ControlChanged.
 * ControlChanged applies the common aspects to the widget and then calls the kind's Sync, all
 * inside an Updating scope. Detach, which the destructor also runs, unregisters the view only if
 * the model still points at it. The event filter turns a focus change made by the user into the
 * window's focus control.
 */
#include "framework/qt/QtControlView.h"

#include <QEvent>

#include "framework/runtime/PaintGuard.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtFonts.h"
#include "framework/qt/QtWindowView.h"

namespace fw::qt {

QtControlView::QtControlView(const std::shared_ptr<RectControl>& control, QtWindowView& window)
    : control_(control), window_(window) {}

QtControlView::~QtControlView() { Detach(); }

void QtControlView::Attach(QWidget* widget) {
    widget_ = widget;
    widget->installEventFilter(this);
    control_->SetView(this);
    attached_ = true;
    // The first full sync runs once the widget exists and the view is registered, so each aspect
    // is written at least once.
    SyncAll();
}

void QtControlView::Detach() {
    // Checks that the model still points here, so detaching a stale view does not unhook a newer
    // view that replaced it.
    if (attached_ && control_->View() == this) control_->SetView(nullptr);
    attached_ = false;
}

void QtControlView::SyncAll() {
    // Visibility comes last, so the widget is shown only after its place, font, text and state are
    // already set.
    for (ControlAspect aspect :
         {ControlAspect::Geometry, ControlAspect::Font, ControlAspect::Text, ControlAspect::Items,
          ControlAspect::Value, ControlAspect::Picture, ControlAspect::Style, ControlAspect::Enabled,
          ControlAspect::HelpTag, ControlAspect::Visibility})
        ControlChanged(aspect);
}

void QtControlView::ControlChanged(ControlAspect aspect) {
    // widget_ is a QPointer, so this also returns once Qt has deleted the widget.
    if (!widget_) return;
    Updating updating(*this);
    RectControl& model = *control_;
    switch (aspect) {
    case ControlAspect::Geometry:
        widget_->setGeometry(window_.PlaceOf(model));
        break;
    case ControlAspect::Visibility:
        widget_->setVisible(model.IsShown());
        break;
    case ControlAspect::Enabled:
        widget_->setEnabled(model.Enabled());
        break;
    case ControlAspect::Font:
        widget_->setFont(QtFonts::FontFor(model.TextFont(), model.EffectiveTextSize(), model.Bold(), model.Italic(),
                                          model.Underline()));
        break;
    case ControlAspect::HelpTag:
        widget_->setToolTip(QString::fromStdString(model.HelpTag()));
        break;
    case ControlAspect::Focus:
        // Widgets with the NoFocus policy, such as canvases, never take the focus.
        if (widget_->focusPolicy() != Qt::NoFocus) widget_->setFocus(window_.FocusReason());
        break;
    case ControlAspect::Repaint:
        // Shown at once, also from a job or a yield point; asked for during a paint, it waits for
        // that paint to end (Qt paints no widget inside another's paint).
        if (PaintGuard::Active()) widget_->update();
        else if (widget_->isVisible()) window_.RepaintNow(*widget_);
        break;
    default:
        break;
    }
    Sync(aspect);
    // Only aspects that can change a widget's size or presence tell the window its content
    // changed; value and enabling do not.
    if (aspect == ControlAspect::Geometry || aspect == ControlAspect::Text || aspect == ControlAspect::Font ||
        aspect == ControlAspect::Style || aspect == ControlAspect::Visibility)
        window_.ContentChanged();
}

void QtControlView::ApplyPlace() {
    if (widget_) widget_->setGeometry(window_.PlaceOf(*control_));
}

bool QtControlView::eventFilter(QObject* watched, QEvent* event) {
    // Focus moves the binder makes itself, inside an Updating scope, are not echoed back to the
    // model.
    if (watched == widget_ && event->type() == QEvent::FocusIn && !updating_) {
        // The user moved the focus: the model follows.
        if (auto window = control_->Window()) window->SetFocusControl(control_.get());
    }
    // The event always passes on; the filter never swallows it.
    return QObject::eventFilter(watched, event);
}

}  // namespace fw::qt
