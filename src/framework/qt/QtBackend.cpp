/*
 * Connects the framework to Qt: it picks a platform before the QApplication exists, then installs
 * itself as user-interface backend, event-loop backend and input filter, and gives each shown
 * Window its own QtWindowView. Framework work runs from single-shot pump timers, one for each loop
 * level, each set to fire when the loop next has due work. A nested wait pushes its own QEventLoop
 * and timer, and pops them in reverse order. Menus and file dialogs are shown without blocking,
 * and WaitFor then blocks the fiber or runs a nested loop until shared state says they are done.
 */
#include "framework/qt/QtBackend.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "framework/ui/ContextualMenu.h"
#include "framework/runtime/EventLoop.h"
#include "framework/files/FolderItem.h"
#include "framework/ui/FolderItemDialog.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Screen.h"
#include "framework/graphics/SystemColors.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtFileDialogFilters.h"
#include "framework/qt/QtFonts.h"
#include "framework/qt/QtInputGate.h"
#include "framework/qt/QtWindowView.h"

namespace fw::qt {

namespace {
// A function-local static, so Instance works before any backend is built and returns nullptr until
// Install sets it.
QtBackend*& InstalledBackend() {
    static QtBackend* backend = nullptr;
    return backend;
}

Color FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// True only for a non-null, non-empty value.
bool Set(const char* value) { return value && *value; }
}  // namespace

// ---- Start-up ---------------------------------------------------------------------------------

QtBackend::PlatformChoice QtBackend::ChoosePlatform(const char* qtPlatform, const char* display,
                                                    const char* waylandDisplay) {
    PlatformChoice choice;
    // Any one of the three being set counts as a display or an explicit platform choice; only when
    // all are unset or empty is offscreen forced.
    if (Set(qtPlatform) || Set(display) || Set(waylandDisplay)) return choice;
    choice.useOffscreen = true;
    choice.note = "quillark: no display found; running on Qt's offscreen platform, so no window is shown "
                  "(workflows that run by themselves still do their work)";
    return choice;
}

std::unique_ptr<QtBackend> QtBackend::Start(int& argc, char** argv) {
    const PlatformChoice choice =
        ChoosePlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    // Must come before QApplication is constructed, because Qt reads this variable when the
    // application starts.
    if (choice.useOffscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (choice.note) std::fprintf(stderr, "%s\n", choice.note);
    auto application = std::make_unique<QApplication>(argc, argv);
    auto backend = std::make_unique<QtBackend>();
    // Owned by the backend, so the destructor can reset the application last, after the views are
    // gone.
    backend->ownedApplication_ = std::move(application);
    return backend;
}

QtBackend::QtBackend() {
    // The main pump is the bottom of the pumps_ stack that SchedulePump always takes the top of.
    mainPump_.setSingleShot(true);
    connect(&mainPump_, &QTimer::timeout, this, &QtBackend::Pump);
    pumps_.push_back(&mainPump_);
    // Created before Install, which installs it as the application's event filter.
    gate_ = std::make_unique<QtInputGate>(*this);
    Install();
}

void QtBackend::Install() {
    InstalledBackend() = this;
    qApp->installEventFilter(gate_.get());
    UiBackend::Install(this);
    EventLoop::Instance().SetBackend(this);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window manager draws the title bar, so its height is the style's guess; the menu
        // bar is measured as document windows show it.
        QMenuBar probe;
        probe.addMenu(QStringLiteral("File"));
        // The reserved height is the style's title bar height plus a probe menu bar's height,
        // clamped at zero when passed on.
        const int bars = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + probe.sizeHint().height();
        SetMainScreen({area.top(), area.left(), area.width(), area.height(), std::max(0, bars)});
    }
    const QPalette palette = QApplication::palette();
    SystemColorSet colors;
    colors.text = FromQColor(palette.color(QPalette::Text));
    colors.highlight = FromQColor(palette.color(QPalette::Highlight));
    colors.highlightedText = FromQColor(palette.color(QPalette::HighlightedText));
    colors.darkTinge = FromQColor(palette.color(QPalette::Midlight).darker(108));
    colors.fill = FromQColor(palette.color(QPalette::Window));
    colors.disabledHighlight = FromQColor(palette.color(QPalette::Disabled, QPalette::Highlight));
    colors.disabledHighlightedText = FromQColor(palette.color(QPalette::Disabled, QPalette::HighlightedText));
    SetSystemColors(colors);
    // Starts the pump so that work queued before Run is already timed.
    SchedulePump();
}

// The backend unregisters itself first, so it is no longer registered anywhere while its views are
// torn down.
QtBackend::~QtBackend() {
    if (qApp) qApp->removeEventFilter(gate_.get());
    if (EventLoop::Instance().Backend() == this) EventLoop::Instance().SetBackend(nullptr);
    UiBackend::Install(nullptr);
    if (InstalledBackend() == this) InstalledBackend() = nullptr;
    // views_ is emptied before any view is detached, so a lookup made during teardown finds no
    // view.
    auto views = std::move(views_);
    views_.clear();
    for (auto& [window, view] : views) {
        view->Detach();
        delete view;
    }
    // Carries out the deleteLater calls queued by ViewClosed while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainPump_.stop();
    ownedApplication_.reset();
}

QtBackend* QtBackend::Instance() { return InstalledBackend(); }

// ---- Windows ----------------------------------------------------------------------------------

QtWindowView* QtBackend::ViewOf(const Window& window) const {
    auto found = views_.find(&window);
    return found == views_.end() ? nullptr : found->second;
}

QWidget* QtBackend::WidgetOf(const Window& window) const {
    QtWindowView* view = ViewOf(window);
    return view ? view->Widget() : nullptr;
}

void QtBackend::WindowShowing(Window& window) {
    // A closed window gets no view, and one that already has a view does not get a second.
    if (window.IsClosed() || ViewOf(window)) return;
    views_[&window] = new QtWindowView(window.shared_from_this(), *this);
}

void QtBackend::ViewClosed(QtWindowView* view) {
    for (auto it = views_.begin(); it != views_.end(); ++it) {
        if (it->second == view) {
            views_.erase(it);
            break;
        }
    }
    // deleteLater rather than delete, so the view is not freed while one of its own calls may
    // still be on the stack.
    view->deleteLater();
}

void QtBackend::ApplyPendingShows() {
    for (auto& [window, view] : views_) view->ApplyPendingShow();
}

// A modal window only needs its view here; the wait for its answer happens elsewhere.
void QtBackend::ModalStarted(Window& window) { WindowShowing(window); }

// ---- The loop ---------------------------------------------------------------------------------

void QtBackend::SchedulePump() {
    if (pumps_.empty()) return;
    // The top of the stack is the pump of the innermost running loop level.
    QTimer* pump = pumps_.back();
    const auto next = EventLoop::Instance().TimeToNextWork();
    if (!next) {
        pump->stop();
        return;
    }
    // Microseconds are rounded up to whole milliseconds and capped at INT_MAX: 1500 microseconds
    // gives 2 ms, and 0 gives 0.
    const long long ms = std::min<long long>((next->count() + 999) / 1000, INT_MAX);
    // A timer already due to fire no later is left alone, so repeated scheduling never pushes it
    // back; an inactive timer reports -1 and is always restarted.
    if (pump->isActive() && pump->remainingTime() >= 0 && pump->remainingTime() <= ms) return;
    pump->start(static_cast<int>(ms));
}

void QtBackend::Pump() {
    // Never from inside a fiber (a fiber that made Qt process events): the fiber's own pass
    // of the loop is still on the stack.
    if (inYield_ || Scheduler::Instance().InFiber()) {
        // Retried 1 ms later through a fresh schedule, which runs outside the yield or the fiber.
        QTimer::singleShot(1, this, [this] { SchedulePump(); });
        return;
    }
    EventLoop& loop = EventLoop::Instance();
    constexpr std::chrono::milliseconds kFiberBudget(15);
    const auto started = std::chrono::steady_clock::now();
    loop.RunDueWork(kFiberBudget);
    // Busy means the 15 ms budget was used up and fibers still wait to run; EventThreadYield reads
    // this flag.
    threadsBusy_ = std::chrono::steady_clock::now() - started >= kFiberBudget && Scheduler::Instance().HasRunnable();
    // Input held back during an inline job's yield is delivered once the loop's work has run.
    gate_->ReleaseHeldInput();
    CheckNestedLoops();
    if (loop.HasPendingError()) {
        // An exception reached the loop: every loop ends, and EventLoop::Run rethrows it.
        Quit();
        return;
    }
    SchedulePump();
}

void QtBackend::WorkScheduled() { SchedulePump(); }

void QtBackend::CheckNestedLoops() {
    // Innermost first; only levels whose own condition now holds are told to quit.
    for (auto it = nested_.rbegin(); it != nested_.rend(); ++it)
        if ((*it->done)()) it->loop->quit();
}

void QtBackend::WakeNestedLoops() { CheckNestedLoops(); }

void QtBackend::Run() {
    // Cleared so a later Run can start again after an earlier Quit.
    quitting_ = false;
    SchedulePump();
    QApplication::exec();
}

void QtBackend::Quit() {
    quitting_ = true;
    // Each nested loop is quit as well, and the RunUntil loops see quitting_ and do not re-enter.
    for (auto& nested : nested_) nested.loop->quit();
    QCoreApplication::exit(0);
}

void QtBackend::RunUntil(const std::function<bool()>& done) {
    // An answer already available needs no nested loop at all.
    if (done()) return;
    QEventLoop loop;
    QTimer pump;  // this level's own pump
    pump.setSingleShot(true);
    connect(&pump, &QTimer::timeout, this, &QtBackend::Pump);
    // The Pump calls made during this wait come from this level's timer, because SchedulePump uses
    // the top of pumps_.
    pumps_.push_back(&pump);
    nested_.push_back({&loop, &done});
    SchedulePump();
    while (!done() && !quitting_ && !EventLoop::Instance().HasPendingError()) loop.exec();
    // Popped in reverse order of pushing, then the outer level's pump is rescheduled to take over.
    nested_.pop_back();
    pumps_.pop_back();
    SchedulePump();
}

void QtBackend::EventThreadYield() {
    // An inline job yields: paint what changed, and let the Stop button and the cancel keys
    // through; no timer fires and other input waits for the job to end.
    if (inYield_) return;
    inYield_ = true;
    gate_->SetHolding(true);
    // An inline job keeps the loop busy by definition; no timer fires here, so a paint that
    // waited for its period is made here once the period is over.
    const bool busy = threadsBusy_;
    threadsBusy_ = true;
    // Painting and input are processed but no timers, so no pump and no other framework work runs
    // inside the job.
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    // QPointers are collected first, so a view deleted by an earlier paint is skipped instead of
    // used.
    std::vector<QPointer<QtWindowView>> views;  // a paint may close a window meanwhile
    for (auto& [window, view] : views_) views.emplace_back(view);
    for (const QPointer<QtWindowView>& view : views)
        if (view) view->PaintIfDue();
    // The earlier busy flag and holding state are put back once the yield ends.
    threadsBusy_ = busy;
    gate_->SetHolding(false);
    inYield_ = false;
}

void QtBackend::WaitFor(const std::function<bool()>& done) {
    Scheduler& scheduler = Scheduler::Instance();
    // The event thread runs a nested loop; a fiber blocks and rechecks the condition each time it
    // is woken.
    if (!scheduler.InFiber()) {
        EventLoop::Instance().RunUntil(done);
        return;
    }
    while (!done()) scheduler.Block();
}

// ---- Menus and dialogs ------------------------------------------------------------------------

int QtBackend::PopUpMenu(ContextualMenu& menu, Window* window, int x, int y) {
    auto popup = std::make_unique<QMenu>();
    const auto& items = menu.Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const auto& item = items[static_cast<std::size_t>(i)];
        if (item.separator) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromStdString(item.text));
        // Each action stores its position in Items(), separators included, so the result matches
        // MenuShown's numbering; a menu closed with no choice leaves -1.
        action->setData(i);
    }
    QPoint global = QCursor::pos();
    // Window content coordinates are used only with a window that has a view and non-negative x
    // and y; otherwise the menu opens at the cursor.
    if (window && x >= 0 && y >= 0) {
        if (QtWindowView* view = ViewOf(*window)) global = view->Content()->mapToGlobal(QPoint(x, y));
    }
    // Shared with the handlers, which may outlive a cancelled fiber's stack.
    struct State {
        int chosen = -1;
        bool closed = false;
        FiberId waiter = 0;
    };
    // The handlers hold their own share of the state, so they stay valid after this frame is gone.
    auto state = std::make_shared<State>();
    Scheduler& scheduler = Scheduler::Instance();
    // Only a fiber is recorded as waiter; on the event thread WakeNestedLoops ends the wait.
    if (scheduler.InFiber()) state->waiter = scheduler.Current();
    auto finish = [this, state] {
        state->closed = true;
        if (state->waiter) Scheduler::Instance().Wake(state->waiter);
        WakeNestedLoops();
    };
    connect(popup.get(), &QMenu::triggered, popup.get(), [state](QAction* action) { state->chosen = action->data().toInt(); });
    connect(popup.get(), &QMenu::aboutToHide, popup.get(), [finish] {
        // Qt hides the menu before it reports the chosen action: finish after that.
        QMetaObject::invokeMethod(qApp, finish, Qt::QueuedConnection);
    });
    popup->popup(global);
    // Declared after popup, so on any way out of this function the menu is disconnected and hidden
    // before the unique_ptr deletes it.
    struct Dismiss {
        QMenu* menu;
        ~Dismiss() {
            QObject::disconnect(menu, nullptr, nullptr, nullptr);
            menu->hide();
        }
    } dismiss{popup.get()};
    WaitFor([state] { return state->closed; });
    return state->chosen;
}

Ref<FolderItem> QtBackend::RunFileDialog(FolderItemDialog& dialog, Window* parent) {
    QWidget* parentWidget = parent ? WidgetOf(*parent) : nullptr;
    // If no parent widget is given, Dispose is what deletes the dialog.
    auto* fileDialog = new QFileDialog(parentWidget);
    // Qt's own dialog, shown without a nested loop; the platform's would run one of its own.
    fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    fileDialog->setWindowTitle(QString::fromStdString(dialog.Title()));
    if (!dialog.PromptText().empty()) fileDialog->setLabelText(QFileDialog::FileName, QString::fromStdString(dialog.PromptText()));
    if (!dialog.ActionButtonCaption().empty())
        fileDialog->setLabelText(QFileDialog::Accept, QString::fromStdString(dialog.ActionButtonCaption()));
    if (!dialog.CancelButtonCaption().empty())
        fileDialog->setLabelText(QFileDialog::Reject, QString::fromStdString(dialog.CancelButtonCaption()));
    switch (dialog.DialogKind()) {
    case FolderItemDialog::Kind::Open:
        fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
        fileDialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FolderItemDialog::Kind::Save:
        fileDialog->setAcceptMode(QFileDialog::AcceptSave);
        fileDialog->setFileMode(QFileDialog::AnyFile);
        if (!dialog.SuggestedFileName().empty()) fileDialog->selectFile(QString::fromStdString(dialog.SuggestedFileName()));
        // Qt adds it before it looks for a file to replace, as the headless dialog does.
        if (!dialog.DefaultExtension().empty())
            fileDialog->setDefaultSuffix(QString::fromStdString(dialog.DefaultExtension()).remove(0, 1));
        fileDialog->setOption(QFileDialog::DontConfirmOverwrite, !dialog.ConfirmsReplace());
        break;
    case FolderItemDialog::Kind::SelectFolder:
        fileDialog->setFileMode(QFileDialog::Directory);
        fileDialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Folder selection shows no name filters; open and save dialogs get filters only when there
    // are any.
    if (dialog.DialogKind() != FolderItemDialog::Kind::SelectFolder) {
        const QStringList filters = QtFileDialogFilters::NameFilters(dialog);
        if (!filters.isEmpty()) {
            fileDialog->setNameFilters(filters);
            fileDialog->setOption(QFileDialog::HideNameFilterDetails, true);
        }
    }
    if (auto folder = dialog.InitialDirectory()) fileDialog->setDirectory(QString::fromStdString(folder->PosixPath()));
    fileDialog->setWindowModality(Qt::ApplicationModal);

    struct State {
        // Stays -1 until finished or destroyed sets it; the destroyed handler treats a dialog that
        // ends with no result as Rejected.
        int result = -1;
        FiberId waiter = 0;
    };
    auto state = std::make_shared<State>();
    Scheduler& scheduler = Scheduler::Instance();
    if (scheduler.InFiber()) state->waiter = scheduler.Current();
    connect(fileDialog, &QDialog::finished, fileDialog, [this, state](int result) {
        state->result = result;
        if (state->waiter) Scheduler::Instance().Wake(state->waiter);
        WakeNestedLoops();
    });
    // The window it was shown over may close meanwhile and take the dialog with it: that ends it
    // as cancelled.
    connect(fileDialog, &QObject::destroyed, this, [this, state] {
        if (state->result < 0) state->result = QDialog::Rejected;
        if (state->waiter) Scheduler::Instance().Wake(state->waiter);
        WakeNestedLoops();
    });
    // Declared after the handlers are connected, so the dialog is disconnected, hidden and deleted
    // on any way out, unless it has already been destroyed.
    struct Dispose {
        QPointer<QFileDialog> dialog;
        ~Dispose() {
            if (!dialog) return;
            QObject::disconnect(dialog, nullptr, nullptr, nullptr);
            dialog->hide();
            dialog->deleteLater();
        }
    } dispose{fileDialog};
    fileDialog->show();  // not open(): that would make it window-modal
    WaitFor([state] { return state->result >= 0; });
    // A null dispose.dialog means the dialog is gone, and the short-circuit keeps fileDialog from
    // being used after that.
    if (!dispose.dialog || state->result != QDialog::Accepted || fileDialog->selectedFiles().isEmpty()) return nullptr;
    const QByteArray path = fileDialog->selectedFiles().first().toUtf8();
    // The first selected file's path is handed on as UTF-8 bytes with their exact length.
    return FolderItem::FromPosixPath(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

void QtBackend::Beep() { QApplication::beep(); }

// ---- Text -------------------------------------------------------------------------------------

int QtBackend::TextWidth(const FontSpec& font, std::string_view text) {
    // Each measure builds the same font that the views draw with, through QtFonts.
    const QFontMetrics metrics(QtFonts::FontFor(font.font, font.size, font.bold, font.italic));
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int QtBackend::TextAscent(const FontSpec& font) {
    return QFontMetrics(QtFonts::FontFor(font.font, font.size, font.bold, font.italic)).ascent();
}

int QtBackend::TextLineHeight(const FontSpec& font) {
    return QFontMetrics(QtFonts::FontFor(font.font, font.size, font.bold, font.italic)).height();
}

}  // namespace fw::qt
