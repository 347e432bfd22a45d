// The application-wide filter of user input. Always: the cancel keys (Escape, Ctrl+period) pressed
// in the window of a running job go to that job (Window::UserCancelKey), and menu shortcuts go to the application's menus (after a menu
// update, so that disabled entries never run). While the event thread yields inside an inline job,
// it also holds back the user's input to the program's windows: clicks on the enabled buttons of
// the front window (Stop) pass, closing first any popup that would take them; the cancel keys stop
// the job; everything else waits until the job is over. What goes to windows that are Qt's own
// (popups such as a completion list, file dialogs) is never held: Qt closes its popups itself when
// a window shows, and retries a close that does not happen. The rest of a click (its release,
// double click, drag) goes where its press went, whenever it comes, so that no widget is left
// with a press alone. What was held for a window that a modal one blocks is dropped, as Qt drops
// input to it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/Ref.h"

class QMouseEvent;

namespace fw {
class Window;
}

namespace fw::qt {

class QtBackend;

class QtInputGate : public QObject {
public:
    explicit QtInputGate(QtBackend& backend);

    // Holding back input (a yield of the event thread).
    void SetHolding(bool holding) { holding_ = holding; }
    bool Holding() const { return holding_; }
    // Sends the input held back to where it was going. Also done by itself on the first pass of
    // the event loop after the job (a timer: none fires while the event thread yields).
    void ReleaseHeldInput();
    std::size_t HeldCount() const { return held_.size(); }
    // More than a person types and clicks while a job runs; input past it is dropped (but not the
    // rest of a click whose press was kept), so that whatever reaches the gate, what it holds
    // stays small.
    static constexpr std::size_t kMostHeld = 256;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fate { Pass, Hold, Drop };

    Ref<Window> ProgramWindowOf(const QObject* watched) const;
    bool IsProgramWindow(const QObject* watched) const;
    Fate FateOf(QObject* watched, QEvent* event);
    bool PressPassesWhileHolding(QObject* watched, QMouseEvent* mouse);
    // False when the input is dropped instead.
    bool Hold(QObject* watched, QEvent* event);
    void DropHeldFor(const QObject* window);

    // An input event held back. Mouse events keep their values, not the event: Qt shares the
    // pointer's state between mouse events, so a copy would move with later input.
    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;  // other input
        QEvent::Type mouseType = QEvent::None;
        QPointF position, scenePosition, globalPosition;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };

    QtBackend& backend_;
    bool holding_ = false;
    // What became of the last mouse press, until its release.
    std::optional<Fate> pressFate_;
    std::vector<Held> held_;
    QEvent* replaying_ = nullptr;  // held input being sent, not judged again
    QTimer releaseTimer_;
};

}  // namespace fw::qt
