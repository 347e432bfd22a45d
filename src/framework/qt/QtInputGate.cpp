#include "framework/qt/QtInputGate.h"

#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "framework/ui/Application.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtBackend.h"
#include "framework/qt/QtKeys.h"
#include "framework/qt/QtWindowView.h"

namespace fw::qt {

namespace {
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:  // the close box: the program's windows close only through their model
        return true;
    default:
        return false;
    }
}
}  // namespace

QtInputGate::QtInputGate(QtBackend& backend) : backend_(backend) {
    releaseTimer_.setSingleShot(true);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] {
        // Not from inside a fiber that made Qt process events: its own pass is still on the stack.
        if (holding_ || Scheduler::Instance().InFiber()) releaseTimer_.start(1);
        else ReleaseHeldInput();
    });
}

bool QtInputGate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Input reaches the native window first, then the widgets; act once, at the window.
    const bool atWindow = watched->isWindowType();
    if (type == QEvent::KeyPress && atWindow) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A cancel key counts for a job only in the job's own window: pressed elsewhere (a file
        // dialog's list, a question) it acts there.
        if (QtKeys::IsCancelKey(*key)) {
            if (auto window = ProgramWindowOf(watched); window && window->CancelKeysWatched()) {
                window->UserCancelKey();
                return true;
            }
        }
        if (!holding_) {
            const String shortcut = QtKeys::ShortcutText(*key);
            Application* app = Application::Instance();
            if (!shortcut.empty() && app && app->PressShortcut(shortcut)) return true;
        }
    }
    if (!holding_ || !atWindow || !IsUserInput(type) || !IsProgramWindow(watched))
        return QObject::eventFilter(watched, event);
    if (PassesWhileHolding(watched, event)) return false;
    Hold(watched, event);
    return true;
}

Ref<Window> QtInputGate::ProgramWindowOf(const QObject* watched) const {
    for (int i = 0, n = WindowCount(); i < n; ++i) {
        auto window = WindowAt(i);
        QWidget* widget = backend_.WidgetOf(*window);
        if (widget && widget->windowHandle() == watched) return window;
    }
    return nullptr;
}

bool QtInputGate::IsProgramWindow(const QObject* watched) const { return ProgramWindowOf(watched) != nullptr; }

bool QtInputGate::PassesWhileHolding(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    if (type == QEvent::MouseMove) return passingClick_;
    if (type == QEvent::MouseButtonRelease) {
        const bool pass = passingClick_;
        passingClick_ = false;
        return pass;
    }
    // A press on an enabled push or bevel button of the front window (the Stop button of the
    // job's window).
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto front = FrontWindow();
    QtWindowView* view = front ? backend_.ViewOf(*front) : nullptr;
    if (!view || !view->Widget() || view->Widget()->windowHandle() != watched) return false;
    QWidget* target = view->Widget()->childAt(mouse->position().toPoint());
    const bool isButton = qobject_cast<QPushButton*>(target) || qobject_cast<QToolButton*>(target);
    if (!isButton || !target->isEnabled()) return false;
    // A popup still open (the completion list of a dialog just closed) would take the click for
    // itself and only close: it goes first, and the click reaches the button.
    for (int tries = 0; tries < 16 && QApplication::activePopupWidget(); ++tries) QApplication::activePopupWidget()->close();
    passingClick_ = true;
    return true;
}

void QtInputGate::Hold(QObject* watched, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Of moves in a row only the last matters.
    if (mouse && mouse->type() == QEvent::MouseMove && !held_.empty() && held_.back().mouseType == QEvent::MouseMove &&
        held_.back().target == watched) {
        held_.pop_back();
    }
    if (held_.size() >= kMostHeld) return;
    Held held;
    held.target = watched;
    if (mouse) {
        held.mouseType = mouse->type();
        held.position = mouse->position();
        held.scenePosition = mouse->scenePosition();
        held.globalPosition = mouse->globalPosition();
        held.button = mouse->button();
        held.buttons = mouse->buttons();
        held.modifiers = mouse->modifiers();
    } else {
        held.event.reset(event->clone());
    }
    held_.push_back(std::move(held));
    if (!releaseTimer_.isActive()) releaseTimer_.start(0);
}

void QtInputGate::ReleaseHeldInput() {
    // One at a time and at once, in the order they came, each made afresh as it is sent.
    while (!holding_ && !held_.empty()) {
        Held held = std::move(held_.front());
        held_.erase(held_.begin());
        if (!held.target) continue;
        if (held.mouseType != QEvent::None) {
            QMouseEvent mouse(held.mouseType, held.position, held.scenePosition, held.globalPosition, held.button,
                              held.buttons, held.modifiers);
            QCoreApplication::sendEvent(held.target, &mouse);
        } else {
            QCoreApplication::sendEvent(held.target, held.event.get());
        }
    }
}

}  // namespace fw::qt
