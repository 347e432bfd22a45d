#include "framework/qt/QtInputGate.h"

#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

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
    // Qt keeps input from a window that a modal one blocks; what was held for it goes the same way,
    // never sent behind the question (a close box would close the window under it).
    if (type == QEvent::WindowBlocked && atWindow) DropHeldFor(watched);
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
    if (!atWindow || !IsUserInput(type) || event == replaying_) return QObject::eventFilter(watched, event);
    Fate fate = FateOf(watched, event);
    if (fate == Fate::Hold && !Hold(watched, event)) fate = Fate::Drop;
    if (type == QEvent::MouseButtonPress) pressFate_ = fate;
    else if (type == QEvent::MouseButtonRelease) pressFate_.reset();
    return fate != Fate::Pass;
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

QtInputGate::Fate QtInputGate::FateOf(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The rest of a click goes where its press went, even in a job that began after the press or
    // after a job that ended before the release: a press sent alone leaves its widget pressed.
    const bool restOfClick = type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
                             (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton);
    if (restOfClick && pressFate_) return *pressFate_;
    if (!holding_ || !IsProgramWindow(watched)) return Fate::Pass;
    if (type == QEvent::MouseButtonPress && PressPassesWhileHolding(watched, static_cast<QMouseEvent*>(event)))
        return Fate::Pass;
    return Fate::Hold;
}

bool QtInputGate::PressPassesWhileHolding(QObject* watched, QMouseEvent* mouse) {
    // A press on an enabled push or bevel button of the front window (the Stop button of the
    // job's window).
    auto front = FrontWindow();
    QtWindowView* view = front ? backend_.ViewOf(*front) : nullptr;
    if (!view || !view->Widget() || view->Widget()->windowHandle() != watched) return false;
    QWidget* target = view->Widget()->childAt(mouse->position().toPoint());
    const bool isButton = qobject_cast<QPushButton*>(target) || qobject_cast<QToolButton*>(target);
    if (!isButton || !target->isEnabled()) return false;
    // A popup still open (the completion list of a dialog just closed) would take the click for
    // itself and only close: it goes first, and the click reaches the button.
    for (int tries = 0; tries < 16 && QApplication::activePopupWidget(); ++tries) QApplication::activePopupWidget()->close();
    return true;
}

bool QtInputGate::Hold(QObject* watched, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Of moves in a row only the last matters.
    if (mouse && mouse->type() == QEvent::MouseMove && !held_.empty() && held_.back().mouseType == QEvent::MouseMove &&
        held_.back().target == watched) {
        held_.pop_back();
    }
    const bool endOfHeldClick = pressFate_ == Fate::Hold &&
                                (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick);
    if (held_.size() >= kMostHeld && !endOfHeldClick) return false;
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
    return true;
}

void QtInputGate::DropHeldFor(const QObject* window) {
    std::erase_if(held_, [window](const Held& held) { return held.target == window; });
}

void QtInputGate::ReleaseHeldInput() {
    // One at a time and at once, in the order they came, each made afresh as it is sent.
    while (!holding_ && !held_.empty()) {
        Held held = std::move(held_.front());
        held_.erase(held_.begin());
        if (!held.target) continue;
        std::optional<QMouseEvent> mouse;
        if (held.mouseType != QEvent::None)
            mouse.emplace(held.mouseType, held.position, held.scenePosition, held.globalPosition, held.button,
                          held.buttons, held.modifiers);
        QEvent* event = mouse ? &*mouse : held.event.get();
        QEvent* const outer = std::exchange(replaying_, event);  // a nested loop may send more
        QCoreApplication::sendEvent(held.target, event);
        replaying_ = outer;
    }
}

}  // namespace fw::qt
