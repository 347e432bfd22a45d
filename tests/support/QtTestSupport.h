// What the Qt backend's tests share: one application object for the process (made on first use,
// on the platform the environment names, else offscreen when there is no display, as the program
// does), a backend installed for each test, and helpers to find a control's widget and to send
// real input through the native window, as the platform would (QTest's QWindow overloads, which
// respect modality).
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/Control.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtBackend.h"

namespace quillark::test {

QApplication& TestApplication();

// One test of this program run again as a child on a display of its own (with-xvfb), with
// `flagVariable` set so that the child half runs instead of skipping.
struct XvfbChildRun {
    bool available = false;  // false: Xvfb or xdotool is not installed
    int exitCode = -1;       // -1 also when the child did not finish within two minutes
    std::string output;
    bool Passed() const { return exitCode == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos; }
};
XvfbChildRun RunUnderXvfb(const char* flagVariable, const char* gtestFilter);

class QtFixture : public ::testing::Test {
protected:
    QtFixture();
    ~QtFixture() override;

    // The native window of a shown window (pending shows applied), or nullptr.
    QWidget* WidgetOf(const fw::Window& window);
    QWindow* NativeWindow(const fw::Window& window);
    // The widget that shows a control.
    QWidget* WidgetOf(const fw::Control& control);
    // A point of `widget` in its window's coordinates.
    static QPoint InWindow(QWidget* widget, QPoint point);
    void Click(QWidget* widget, QPoint point = QPoint(-1, -1), Qt::KeyboardModifiers modifiers = {});
    void DoubleClick(QWidget* widget, QPoint point);
    void Type(QWidget* anyWidgetOfTheWindow, const std::string& text);
    void Key(QWidget* anyWidgetOfTheWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Processes events until the condition holds; false after `timeoutMs`.
    template <class Condition>
    static bool WaitFor(Condition condition, int timeoutMs = 5000) {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    // Answers the next popup menu once it is up (polled: the menu opens inside the loop of the
    // click that raises it): Down `downPresses` times, then Return.
    void ChooseFromNextPopup(int downPresses);
    // Hands the next file dialog to `look` once it is up, then cancels it (if it is still there).
    void LookAtNextFileDialog(std::function<void(QFileDialog&)> look);
    // Saves what the widget shows as a PNG in screenshots/ beside the test program; the path.
    static std::string SaveScreenshot(QWidget* widget, const std::string& name);
    // Saves the screen's available area with these windows drawn where they are (the last one
    // on top), each outlined: shows where windows open, not only what they show.
    static std::string SaveScreenScreenshot(const std::vector<QWidget*>& windows, const std::string& name);

    std::unique_ptr<fw::qt::QtBackend> backend;

private:
    std::unique_ptr<QTimer> popupPoller_;
    std::unique_ptr<QTimer> fileDialogPoller_;
};

}  // namespace quillark::test
