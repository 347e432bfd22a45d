// The Qt 6 backend: the only place where the framework meets Qt's application object. It runs
// the framework's event loop inside Qt's (a pump timer runs due timers, posted work and fibers;
// each nested loop has its own pump, since a Qt timer does not fire again while its own handler
// runs a nested loop), gives every shown window a QtWindowView, runs modal showings, file dialogs
// and contextual menus without a nested loop inside a fiber, measures text, and holds back input
// while an inline job yields on the event thread.
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, and no QT_QPA_PLATFORM chosen) the program
// runs on Qt's offscreen platform and says so on standard error.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/runtime/EventLoopBackend.h"
#include "framework/ui/UiBackend.h"

class QApplication;
class QEventLoop;
class QWidget;

namespace fw::qt {

class QtInputGate;
class QtWindowView;

class QtBackend final : public QObject, public UiBackend, public EventLoopBackend {
    Q_OBJECT
public:
    // What to tell Qt about the platform, given the environment.
    struct PlatformChoice {
        bool useOffscreen = false;
        const char* note = nullptr;  // for standard error, or nullptr
    };
    static PlatformChoice ChoosePlatform(const char* qtPlatform, const char* display, const char* waylandDisplay);

    // Makes the application object (after choosing the platform) and the backend, and installs
    // the backend for the user interface and the event loop.
    static std::unique_ptr<QtBackend> Start(int& argc, char** argv);
    // Over an application object that exists already (tests).
    QtBackend();
    ~QtBackend() override;

    static QtBackend* Instance();

    QtWindowView* ViewOf(const Window& window) const;
    // The native window of a window that is shown, or nullptr.
    QWidget* WidgetOf(const Window& window) const;
    void ViewClosed(QtWindowView* view);
    // Applies every pending show and hide (before a test looks at the screen).
    void ApplyPendingShows();
    QtInputGate& InputGate() const { return *gate_; }
    // Whether threads keep the loop busy: the last pass ran them for its whole budget and they
    // still have work (a batch of jobs, not a short task).
    bool ThreadsBusy() const { return threadsBusy_; }

    // UiBackend.
    void WindowShowing(Window& window) override;
    void ModalStarted(Window& window) override;
    void WakeNestedLoops() override;
    int PopUpMenu(ContextualMenu& menu, Window* window, int x, int y) override;
    Ref<FolderItem> RunFileDialog(FolderItemDialog& dialog, Window* parent) override;
    void Beep() override;
    int TextWidth(const FontSpec& font, std::string_view text) override;
    int TextAscent(const FontSpec& font) override;
    int TextLineHeight(const FontSpec& font) override;

    // EventLoopBackend.
    void Run() override;
    void Quit() override;
    void RunUntil(const std::function<bool()>& done) override;
    void WorkScheduled() override;
    void EventThreadYield() override;

private:
    void Install();
    void Pump();
    void SchedulePump();
    void CheckNestedLoops();
    // Waits, without a nested loop inside a fiber, until done() holds.
    void WaitFor(const std::function<bool()>& done);

    std::unique_ptr<QApplication> ownedApplication_;
    std::unique_ptr<QtInputGate> gate_;
    std::map<const Window*, QtWindowView*> views_;
    QTimer mainPump_;
    std::vector<QTimer*> pumps_;
    struct Nested {
        QEventLoop* loop;
        const std::function<bool()>* done;
    };
    std::vector<Nested> nested_;
    bool quitting_ = false;
    bool inYield_ = false;
    bool threadsBusy_ = false;
};

}  // namespace fw::qt
