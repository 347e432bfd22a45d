/*
 * Mirrors a Window model onto a QMainWindow. The main window's central content widget holds one
 * control view per model control. QtWindowWidget passes native close, move, resize, activation and
 * unclaimed keys to the model, which decides what happens. Model changes arrive through
 * WindowChanged and become a title, a refit, a style change or a show queued for the next loop
 * pass. Refit lays out fixed-size modal dialogs through QtDialogFit, places every control view and
 * then sizes the window in ApplyGeometry. While backend threads are busy, paint requests are held
 * back to one per kBusyPaintPeriod. Detach ends all of this; the destructor and WindowClosed both
 * call it.
 */
#include "framework/qt/QtWindowView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "framework/ui/Application.h"
#include "framework/ui/KeyCodes.h"
#include "framework/runtime/PaintGuard.h"
#include "framework/ui/RectControl.h"
#include "framework/ui/Screen.h"
#include "framework/qt/QtBackend.h"
#include "framework/qt/QtControlFactory.h"
#include "framework/qt/QtControlView.h"
#include "framework/qt/QtDialogFit.h"
#include "framework/qt/QtKeys.h"
#include "framework/qt/QtMenuBarBinder.h"

namespace fw::qt {

// The native window: hands the close box, moves, resizes, activation and the keys no control
// took to the model.
class QtWindowWidget : public QMainWindow {
public:
    // Delete-on-close stays off so a close never destroys the widget behind the view's back;
    // Detach disposes of it with deleteLater.
    explicit QtWindowWidget(QtWindowView& view) : view_(view) { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    bool event(QEvent* event) override {
        // Returning true swallows this update request; DeferPaint has already armed the timer that
        // sends a new one once the period is over.
        if (event->type() == QEvent::UpdateRequest && view_.DeferPaint()) return true;
        return QMainWindow::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // the model decides; a closed model window takes its widget away
        // After Detach the model is no longer followed, so a close reaching a widget that only
        // waits for deletion goes nowhere.
        if (view_.attached_) view_.Model().UserClose();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const String key = QtKeys::KeyText(*event);
        // Keys with no text for the model, and keys the model declines, fall through to Qt's
        // default handling.
        if (!key.empty() && view_.UnhandledKey(key)) return;
        QMainWindow::keyPressEvent(event);
    }
    // Tab and Shift+Tab, wherever Qt meets them: the model's order decides, and the control it
    // focuses gets the keyboard's focus, with its mark.
    bool focusNextPrevChild(bool next) override {
        // Returning the model's answer replaces Qt's own focus chain; the key is the one-character
        // string UnhandledKey checks for Tab and Shift+Tab.
        return view_.UnhandledKey(String(1, static_cast<char>(next ? keys::kTab : keys::kBackTab)));
    }
    void changeEvent(QEvent* event) override {
        // Only gaining activation is reported; losing it is not.
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && view_.attached_) view_.Model().UserActivated();
        QMainWindow::changeEvent(event);
    }
    void moveEvent(QMoveEvent* event) override {
        QMainWindow::moveEvent(event);
        // The widget's top sits a menu bar's height above the content, so the bar's height is
        // added back. For example, model Top 100 with a 24-pixel bar puts the widget at 76, and a
        // move there reports 76 + 24 = 100.
        if (view_.attached_ && !view_.applying_ && isVisible())
            view_.Model().UserMoved(geometry().x(), geometry().y() + view_.MenuBarHeight());
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        // Only the user resizes, and only a resizable window: the size of a fixed one, fitted
        // to its content perhaps, is not news to its model (and must not come back as a change).
        if (view_.attached_ && !view_.applying_ && isVisible() && view_.content_ && view_.Model().Resizeable())
            view_.Model().UserResized(view_.content_->width(), view_.content_->height());
    }

private:
    QtWindowView& view_;
};

QtWindowView::QtWindowView(const std::shared_ptr<Window>& window, QtBackend& backend)
    : window_(window), backend_(backend) {
    widget_ = new QtWindowWidget(*this);
    deferredPaint_.setSingleShot(true);
    // Each time the single-shot timer fires, the paint that DeferPaint held back is sent.
    connect(&deferredPaint_, &QTimer::timeout, this, [this] { PaintDeferred(); });
    content_ = new QWidget(widget_);
    content_->setAutoFillBackground(true);
    widget_->setCentralWidget(content_);
    // From here on the model reports its changes to this view; controls it already has get their
    // views just below, later ones through ControlAdded.
    window_->SetView(this);
    if (window_->Frame() == WindowFrame::Document) {
        // Only document windows carry the application's menu bar; without one, menuBar_ stays
        // empty and MenuBarHeight returns 0.
        if (Application* app = Application::Instance(); app && app->MenuBar()) {
            menuBar_ = std::make_unique<QtMenuBarBinder>(app->MenuBar(), widget_->menuBar());
        }
    }
    for (int i = 0; i < window_->ControlCount(); ++i) ControlAdded(*window_->ControlAt(i));
    ApplyStyle();
    WindowChanged(WindowAspect::Title);
    Refit();
}

// Detach returns at once when already detached, so destruction after WindowClosed does nothing
// more.
QtWindowView::~QtWindowView() { Detach(); }

void QtWindowView::Detach() {
    if (!attached_) return;
    attached_ = false;
    for (QtControlView* control : controls_) {
        // Each view stops following its control before its deferred deletion.
        control->Detach();
        control->deleteLater();
    }
    controls_.clear();
    menuBar_.reset();
    // The model's view is cleared only if it is still this one, so a newer view on the same model
    // is left in place.
    if (window_->View() == this) window_->SetView(nullptr);
    if (widget_) {
        // Hidden at once, because deleteLater deletes the widget only on a later loop pass.
        widget_->hide();
        widget_->deleteLater();
    }
}

QtControlView* QtWindowView::ViewOf(const Control& control) const {
    for (QtControlView* view : controls_)
        if (&view->Model() == &control) return view;
    return nullptr;
}

void QtWindowView::ControlAdded(Control& control) {
    if (!attached_) return;
    // The factory may return nullptr; such a control gets no view, so Refit, ViewOf and ApplyPlace
    // never see it.
    if (QtControlView* view = QtControlFactory::Make(control.shared_from_this(), *this, content_))
        controls_.push_back(view);
}

int QtWindowView::MenuBarHeight() const {
    if (!menuBar_ || !widget_) return 0;
    // Asked before the window is first shown too: the bar counts when showing the window shows it.
    QMenuBar* bar = widget_->menuBar();
    return bar->isVisibleTo(widget_) ? bar->sizeHint().height() : 0;
}

// fittedHeight_ is -1 unless Refit fitted a dialog, whose height can then differ from the model's
// Height.
int QtWindowView::ContentHeight() const { return fittedHeight_ >= 0 ? fittedHeight_ : window_->Height(); }

void QtWindowView::ApplyGeometry() {
    if (!widget_) return;
    // Set so that the move and resize events raised by the calls below are not sent back to the
    // model as user input.
    applying_ = true;
    const Window& w = *window_;
    const int height = ContentHeight();
    // Lifts any earlier size limits on the content so the resize below can shrink or grow it
    // freely.
    content_->setMinimumSize(0, 0);
    content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int menu = MenuBarHeight();
    int top = w.Top();
    if (height > w.Height()) {
        // A dialog grown to fit its content was placed at its form's height: it is kept inside
        // the screen's area all the same, and its model learns where it went.
        top = MainScreen().TopWithin(top, height);
        // Sent only when the clamp moved the window, so an unchanged top produces no move for the
        // model.
        if (top != w.Top()) window_->UserMoved(w.Left(), top);
    }
    // The frame starts menu pixels above Top so the content lands exactly at Top. For example, Top
    // 100, height 300 and a 24-pixel bar give y 76 and height 324.
    widget_->setGeometry(w.Left(), top - menu, w.Width(), height + menu);
    content_->resize(w.Width(), height);
    if (!w.Resizeable()) {
        widget_->setFixedSize(w.Width(), height + menu);
    } else {
        // The limits bind the user only; a size the program set beyond them stays.
        widget_->setMinimumSize(std::min(w.MinWidth(), w.Width()), std::min(w.MinHeight(), height) + menu);
        widget_->setMaximumSize(std::max(w.MaxWidth(), w.Width()), std::max(w.MaxHeight(), height) + menu);
    }
    applying_ = false;
}

bool QtWindowView::FitsContent() const {
    const WindowFrame frame = window_->Frame();
    // Only Modal, MovableModal and Sheet frames count, and then only when not resizable.
    const bool modal = frame == WindowFrame::Modal || frame == WindowFrame::MovableModal || frame == WindowFrame::Sheet;
    return modal && !window_->Resizeable();
}

QRect QtWindowView::PlaceOf(const RectControl& control) const {
    // fitted_ is filled only by Refit for a fitted dialog; every other window uses the control's
    // own rectangle.
    auto found = fitted_.find(&control);
    if (found != fitted_.end()) return found->second;
    return QRect(control.Left(), control.Top(), control.Width(), control.Height());
}

bool QtWindowView::UnhandledKey(const String& key) {
    if (!attached_) return false;
    const bool tab = key.size() == 1 && (key[0] == keys::kTab || key[0] == keys::kBackTab);
    // Whatever the model focuses during the call below reads this through FocusReason(); the reset
    // afterwards keeps later focus moves from showing a Tab mark.
    focusReason_ = !tab ? Qt::OtherFocusReason : key[0] == keys::kTab ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // The local copy keeps the window alive for the whole call, whatever handling the key does to
    // this view.
    auto keep = window_;
    const bool taken = keep->UserUnhandledKey(key);
    focusReason_ = Qt::OtherFocusReason;
    return taken;
}

void QtWindowView::ContentChanged() {
    // Coalesces changes: any number of them in one pass queue a single Refit.
    if (refitPending_ || !attached_ || !FitsContent()) return;
    refitPending_ = true;
    QMetaObject::invokeMethod(this, [this] { Refit(); }, Qt::QueuedConnection);
}

void QtWindowView::Refit() {
    // Cleared first so that a change made during this refit can queue another.
    refitPending_ = false;
    if (!attached_) return;
    fitted_.clear();
    // Reset so that a window that no longer fits its content falls back to the model's own layout
    // and height.
    fittedHeight_ = -1;
    if (FitsContent()) {
        std::vector<QtDialogFit::Item> items;
        for (QtControlView* view : controls_) {
            const RectControl& control = view->Model();
            // Items follow the order of controls_, and the result's places come back in the same
            // order, indexed by i below.
            items.push_back({QRect(control.Left(), control.Top(), control.Width(), control.Height()), control.IsShown(),
                             view->FittedHeight()});
        }
        const QtDialogFit::Result result = QtDialogFit::Fit(items, window_->Height());
        for (std::size_t i = 0; i < controls_.size(); ++i) fitted_[&controls_[i]->Model()] = result.places[i];
        fittedHeight_ = result.height;
    }
    // Each view places itself by asking PlaceOf, so the places must be filled in before this loop.
    for (QtControlView* view : controls_) view->ApplyPlace();
    ApplyGeometry();
}

void QtWindowView::ApplyStyle() {
    if (!widget_) return;
    const Window& w = *window_;
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= (w.Frame() == WindowFrame::Document) ? Qt::Window : Qt::Dialog;
    if (w.CloseButton()) flags |= Qt::WindowCloseButtonHint;
    if (w.MinimizeButton()) flags |= Qt::WindowMinimizeButtonHint;
    // The maximize box is offered only for a resizable window.
    if (w.MaximizeButton() && w.Resizeable()) flags |= Qt::WindowMaximizeButtonHint;
    const bool visible = widget_->isVisible();
    // Flags are set only when they differ, because setting them hides the window.
    if (widget_->windowFlags() != flags) widget_->setWindowFlags(flags);
    QPalette palette = content_->palette();
    if (w.HasBackColor()) {
        const Color c = w.BackColor();
        palette.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    } else {
        // Without its own back colour, the content takes the main window's colour, which undoes
        // any colour set before.
        palette.setColor(QPalette::Window, widget_->palette().color(QPalette::Window));
    }
    content_->setPalette(palette);
    if (visible) widget_->show();  // changing the flags hides a window
}

void QtWindowView::ApplyModality() {
    if (!widget_) return;
    const Qt::WindowModality wanted = window_->IsModal() ? Qt::ApplicationModal : Qt::NonModal;
    if (widget_->windowModality() == wanted) return;
    // Qt takes modality only from a hidden window; open() would make it window-modal instead.
    const bool visible = widget_->isVisible();
    if (visible) widget_->hide();
    widget_->setWindowModality(wanted);
    // Shown again only if the model still wants the window visible.
    if (visible && window_->Visible()) widget_->show();
}

void QtWindowView::ScheduleShow() {
    // Coalesces: a show and a modality change in one pass are applied together by a single
    // ApplyPendingShow.
    if (showPending_) return;
    showPending_ = true;
    QMetaObject::invokeMethod(this, [this] { ApplyPendingShow(); }, Qt::QueuedConnection);
}

void QtWindowView::ApplyPendingShow() {
    showPending_ = false;
    if (!attached_ || !widget_) return;
    if (window_->Visible()) {
        // Modality must be applied while the window is still hidden, and Refit must run first so
        // the window appears already at its fitted size.
        ApplyModality();
        Refit();
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        // The model's focus, not the one Qt would pick on activation.
        if (auto focus = window_->Focus()) {
            if (QtControlView* view = ViewOf(*focus); view && view->Widget()) view->Widget()->setFocus(Qt::ActiveWindowFocusReason);
        }
    } else {
        widget_->hide();
    }
}

void QtWindowView::WindowChanged(WindowAspect aspect) {
    if (!attached_ || !widget_) return;
    switch (aspect) {
    case WindowAspect::Title:
        widget_->setWindowTitle(QString::fromStdString(window_->Title()));
        break;
    case WindowAspect::Geometry:
        Refit();
        break;
    case WindowAspect::Shown:
    case WindowAspect::Hidden:
        ScheduleShow();
        break;
    case WindowAspect::Modality:
        // A hidden window takes its modality now; a visible one gets it when the queued show hides
        // and shows it again.
        if (!widget_->isVisible()) ApplyModality();
        else ScheduleShow();
        break;
    case WindowAspect::Style:
        ApplyStyle();
        Refit();
        break;
    case WindowAspect::Repaint:
        // Shown at once, also from a job or a yield point; during a paint, once it is over.
        if (PaintGuard::Active()) widget_->update();
        else if (widget_->isVisible()) RepaintNow(*widget_);
        break;
    }
}

bool QtWindowView::DeferPaint() {
    const auto now = std::chrono::steady_clock::now();
    // A paint goes through when it is forced, when no threads are busy, or once a full period has
    // passed since the last paint, and each paint that passes starts a new period. For example, a
    // request at 150 ms after a paint at 0 ms, while threads are busy, is held back and the timer
    // is set to 50 ms.
    if (paintingNow_ || !backend_.ThreadsBusy() || now - lastPaint_ >= kBusyPaintPeriod) {
        lastPaint_ = now;
        deferredPaint_.stop();
        return false;
    }
    // Qt asks again only once this request is answered: the timer answers it.
    if (!deferredPaint_.isActive()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(lastPaint_ + kBusyPaintPeriod - now);
        // The wait is at least 1 ms, so a remainder that rounds down to 0 still goes through the
        // timer.
        deferredPaint_.start(static_cast<int>(std::max<std::int64_t>(1, wait.count())));
    }
    return true;
}

void QtWindowView::PaintDeferred() {
    deferredPaint_.stop();
    if (!widget_) return;
    paintingNow_ = true;
    // A fresh UpdateRequest sent with paintingNow_ set passes event() and reaches QMainWindow's
    // own painting.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(widget_, &request);
    paintingNow_ = false;
}

void QtWindowView::PaintIfDue() {
    // Does nothing unless a paint is waiting and its period has passed.
    if (deferredPaint_.isActive() && std::chrono::steady_clock::now() - lastPaint_ >= kBusyPaintPeriod) PaintDeferred();
}

void QtWindowView::RepaintNow(QWidget& widget) {
    // The flag is saved and restored rather than cleared, so a repaint nested inside another
    // leaves the outer one still marked.
    const bool outer = paintingNow_;
    paintingNow_ = true;
    widget.repaint();
    paintingNow_ = outer;
}

void QtWindowView::WindowClosed() {
    // Detached before the backend is told, so the view no longer follows the model while the
    // backend handles the close.
    Detach();
    backend_.ViewClosed(this);
}

}  // namespace fw::qt
