// The application-wide filter of user input. Always: the cancel keys (Escape, Ctrl+period) raise
// UserCancelled while a job runs, and menu shortcuts go to the application's menus (after a menu
// update, so that disabled entries never run). While the event thread yields inside an inline job,
// it also holds back all other input: clicks on the enabled buttons of the front window (Stop)
// pass, the cancel keys stop the job, and everything else waits until the job is over.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>
#include <vector>

namespace fw::qt {

class QtBackend;

class QtInputGate : public QObject {
public:
    explicit QtInputGate(QtBackend& backend);

    // Holding back input (a yield of the event thread).
    void SetHolding(bool holding) { holding_ = holding; }
    bool Holding() const { return holding_; }
    // Sends the input held back to where it was going.
    void ReleaseHeldInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PassesWhileHolding(QObject* watched, QEvent* event);
    void Hold(QObject* watched, QEvent* event);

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
    bool passingClick_ = false;
    std::vector<Held> held_;
};

}  // namespace fw::qt
