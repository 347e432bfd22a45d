// A window shown as a top-level QMainWindow: its content holds one widget per control at the
// control's place, in creation order, and a document window gets the application's menu bar.
// The window's model is the truth: the close box, resizing, moving and activation go to it as user
// input, and its changes come back here. Showing is applied on the next pass of the event loop,
// so that a window shown and then made modal at once appears only once, already modal.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "framework/ui/RectControl.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowView.h"

namespace fw::qt {

class QtBackend;
class QtControlView;
class QtMenuBarBinder;

class QtWindowView : public QObject, public WindowView {
    Q_OBJECT
public:
    QtWindowView(const std::shared_ptr<Window>& window, QtBackend& backend);
    ~QtWindowView() override;

    Window& Model() const { return *window_; }
    QMainWindow* Widget() const { return widget_; }
    QWidget* Content() const { return content_; }
    // The view of a control, or nullptr (contextual menus have none).
    QtControlView* ViewOf(const Control& control) const;
    // Applies a pending show or hide now (tests, and before grabbing the window).
    void ApplyPendingShow();
    // Where a control's widget goes: the control's own place, or its place in a dialog fitted
    // to its content.
    QRect PlaceOf(const RectControl& control) const;
    // A control's size, text or visibility changed: a fitted dialog fits itself again.
    void ContentChanged();
    // A key no control took, to the model (Tab and Shift+Tab, Return, Escape), from any of the
    // window's widgets; true when the model took it.
    bool UnhandledKey(const String& key);
    // Why the model is moving the focus: Tab and Shift+Tab give the focus with its mark (and a
    // field's text selected), as the platform's own Tab does.
    Qt::FocusReason FocusReason() const { return focusReason_; }

    void WindowChanged(WindowAspect aspect) override;
    void ControlAdded(Control& control) override;
    void WindowClosed() override;

    // Stops following the model and lets the widgets go (the window closed, or the backend ends).
    void Detach();

    // While threads keep the loop busy (a batch of jobs), the loop passes between their slices
    // every few milliseconds, and each pass would paint what the jobs changed meanwhile: the
    // window is then painted at most once in each period, what is left when the period is over.
    // Redraws the program asks for at once (RefreshRect, Refresh) are made at once.
    static constexpr std::chrono::milliseconds kBusyPaintPeriod{200};
    // Repaints the widget (the window's or a control's) at once.
    void RepaintNow(QWidget& widget);
    // Makes a paint that waits for its period once the period is over (where no timer fires).
    void PaintIfDue();

private:
    friend class QtWindowWidget;
    // Whether the paint the window's widget was asked for waits for the period's end.
    bool DeferPaint();
    void PaintDeferred();
    void ApplyGeometry();
    void ApplyStyle();
    void ApplyModality();
    void ScheduleShow();
    int MenuBarHeight() const;
    // Modal dialogs of a fixed size are fitted to their content; other windows keep the
    // program's layout as it is.
    bool FitsContent() const;
    void Refit();
    int ContentHeight() const;

    std::shared_ptr<Window> window_;
    QtBackend& backend_;
    QPointer<QMainWindow> widget_;
    QPointer<QWidget> content_;
    // Owned; deleted on the next loop pass, since a close may come from one of their own slots.
    std::vector<QtControlView*> controls_;
    std::unique_ptr<QtMenuBarBinder> menuBar_;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
    bool applying_ = false;  // model -> widget in progress: resize and move events are ours
    bool showPending_ = false;
    bool refitPending_ = false;
    std::map<const RectControl*, QRect> fitted_;
    int fittedHeight_ = -1;
    bool attached_ = true;
    bool paintingNow_ = false;  // a paint asked for at once, or the period's deferred one
    std::chrono::steady_clock::time_point lastPaint_{};
    QTimer deferredPaint_;
};

}  // namespace fw::qt
