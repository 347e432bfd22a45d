/*
 * Implements the shared Qt test support: a single QApplication kept for the whole process, a
 * fixture that prepares the scheduler and scripted user and installs a fresh QtBackend per test,
 * then tears everything down in reverse. Window and control lookups go through the backend's
 * views; input helpers convert widget points to top-level window coordinates and send QTest events
 * to that window's native handle. Popups and file dialogs are answered by 10 ms timers that poll
 * until the dialog appears. The remaining helpers save screenshots and rerun one test as a child
 * under Xvfb.
 */
#include "support/QtTestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>

#include "framework/runtime/EventLoop.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/WindowRegistry.h"
#include "framework/headless/ScriptedUser.h"
#include "framework/qt/QtControlView.h"
#include "framework/qt/QtWindowView.h"

namespace quillark::test {

QApplication& TestApplication() {
    // Static because QApplication keeps referring to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "framework_qt_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run; Qt allows one application object per process. Without a display a
    // test program run by hand falls back to the offscreen platform, as the program does.
    static QApplication* application = [] {
        const auto choice = fw::qt::QtBackend::ChoosePlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                              std::getenv("WAYLAND_DISPLAY"));
        // Must happen before the QApplication is built, since the platform plugin is picked at
        // construction.
        if (choice.useOffscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

QtFixture::QtFixture() {
    TestApplication();
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    // Configured only while LiveCount is zero, so a scheduler that still has live entries keeps
    // its settings.
    if (scheduler.LiveCount() == 0) {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchOnlyWhenBlocked = true;
        scheduler.Configure(options);
    }
    fw::ScriptedUser::Instance().Reset();
    backend = std::make_unique<fw::qt::QtBackend>();
}

// Windows are closed first, while the backend that shows them still exists; the backend goes
// before the event loop and scripted user are reset.
QtFixture::~QtFixture() {
    fw::WindowRegistry::CloseAll();
    fw::Scheduler::Instance().CancelAll();
    backend.reset();
    fw::EventLoop::Instance().Reset();
    fw::ScriptedUser::Instance().Reset();
    // Runs pending deleteLater deletions now instead of leaving them to the next test's event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* QtFixture::WidgetOf(const fw::Window& window) {
    // Applying pending shows first gives a just-shown window its widget before the lookup.
    backend->ApplyPendingShows();
    return backend->WidgetOf(window);
}

QWindow* QtFixture::NativeWindow(const fw::Window& window) {
    QWidget* widget = WidgetOf(window);
    return widget ? widget->windowHandle() : nullptr;
}

QWidget* QtFixture::WidgetOf(const fw::Control& control) {
    auto window = control.Window();
    // Every step can fail (no window, no window view, no control view), and each gives nullptr.
    if (!window) return nullptr;
    fw::qt::QtWindowView* view = backend->ViewOf(*window);
    fw::qt::QtControlView* controlView = view ? view->ViewOf(control) : nullptr;
    return controlView ? controlView->Widget() : nullptr;
}

QPoint QtFixture::InWindow(QWidget* widget, QPoint point) {
    // (-1, -1) means the centre: a 100x40 widget gets (50, 20), which is then mapped into its
    // top-level window.
    if (point == QPoint(-1, -1)) point = widget->rect().center();
    return widget->mapTo(widget->window(), point);
}

void QtFixture::Click(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers) {
    // Events go to the top-level QWindow, so the point has to be in that window's coordinates.
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, modifiers, InWindow(widget, point));
}

void QtFixture::DoubleClick(QWidget* widget, QPoint point) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint at = InWindow(widget, point);
    // A real double click: press, release, then the second press comes as a double click.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
}

void QtFixture::Type(QWidget* anyWidgetOfTheWindow, const std::string& text) {
    QWindow* window = anyWidgetOfTheWindow->window()->windowHandle();
    // Each byte is sent as its own key click, so only single-byte characters type as themselves.
    for (char c : text) QTest::keyClick(window, c);
}

void QtFixture::Key(QWidget* anyWidgetOfTheWindow, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(anyWidgetOfTheWindow->window()->windowHandle(), key, modifiers);
}

void QtFixture::ChooseFromNextPopup(int downPresses) {
    // Replacing the pointer destroys any earlier poller, so only the latest request stays pending.
    popupPoller_ = std::make_unique<QTimer>();
    popupPoller_->setInterval(10);
    QObject::connect(popupPoller_.get(), &QTimer::timeout, [this, downPresses] {
        QWidget* menu = QApplication::activePopupWidget();
        // Returning keeps the timer firing every 10 ms until a visible popup exists.
        if (!menu || !menu->isVisible()) return;  // not up yet
        // Stopped before the keys are sent, so a later tick cannot answer the same menu twice.
        popupPoller_->stop();
        for (int i = 0; i < downPresses; ++i) QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    });
    popupPoller_->start();
}

void QtFixture::LookAtNextFileDialog(std::function<void(QFileDialog&)> look) {
    fileDialogPoller_ = std::make_unique<QTimer>();
    fileDialogPoller_->setInterval(10);
    QObject::connect(fileDialogPoller_.get(), &QTimer::timeout, [this, look = std::move(look)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            fileDialogPoller_->stop();
            // QPointer turns null if `look` destroys the dialog, so reject runs only on a live
            // one.
            QPointer<QFileDialog> still(dialog);
            look(*dialog);
            if (still) still->reject();
            // Only the first visible file dialog is handled.
            return;
        }
    });
    fileDialogPoller_->start();
}

std::string QtFixture::SaveScreenshot(QWidget* widget, const std::string& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    widget->grab().save(path);
    return path.toStdString();
}

std::string QtFixture::SaveScreenScreenshot(const std::vector<QWidget*>& windows, const std::string& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    // Screen coordinates are shifted by the area's top left: with the area at (0, 27), a window at
    // (100, 127) is drawn at (100, 100).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPixmap screen(area.size());
    screen.fill(QColor(90, 100, 110));
    QPainter painter(&screen);
    for (QWidget* window : windows) {
        const QRect place = window->geometry().translated(-area.topLeft());
        // Windows are painted in order, so later ones cover earlier ones.
        painter.drawPixmap(place.topLeft(), window->grab());
        painter.setPen(Qt::black);
        // The rectangle is widened one pixel up and left so the outline surrounds the grabbed
        // pixels.
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
    }
    painter.end();
    screen.save(path);
    return path.toStdString();
}

XvfbChildRun RunUnderXvfb(const char* flagVariable, const char* gtestFilter) {
    XvfbChildRun run;
    if (QStandardPaths::findExecutable("xdotool").isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        return run;
    run.available = true;
    // The running test program itself, started again in the child.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(flagVariable, "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A display of the child's own (see tests/support/with-xvfb), not one shared with tests
    // started at the same time.
    child.start(QStringLiteral(QUILLARK_WITH_XVFB), {"1024x768x24", QString::fromStdString(self),
                                                      QString("--gtest_filter=") + gtestFilter});
    // 120000 ms is two minutes; a child still running then gives exit code -1.
    const bool finished = child.waitForFinished(120000);
    // Channels are merged, so this holds both stdout and stderr for the Passed check.
    run.output = QString::fromUtf8(child.readAll()).toStdString();
    run.exitCode = finished ? child.exitCode() : -1;
    return run;
}

}  // namespace quillark::test
