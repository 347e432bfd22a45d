// The input gate while an inline job yields on the event thread: it holds back the user's input to
// the program's windows, but never what Qt sends to its own popups, so that a completion list left
// open by a file dialog closes when the job shows a window and does not take the click on Stop;
// a click passes or waits whole; what a question blocks is dropped; and what it holds stays bounded.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "support/QtTestSupport.h"
#include "framework/qt/QtInputGate.h"
#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Yield.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"

namespace {

using quillark::test::QtFixture;

class QtInputGateTest : public QtFixture {
protected:
    QtInputGateTest() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;  // every Yield() ends a slice
        fw::Scheduler::Instance().Configure(options);
    }

    // A line edit with a completion list, as the file dialog's file-name field has, its list
    // showing the entries that start with what was typed.
    void OpenCompletionList() {
        field = std::make_unique<QLineEdit>();
        field->setWindowTitle("Open");
        auto* completer = new QCompleter(QStringList{"Alpha.pwf", "Alpine.pdf", "Beta.pwf"}, field.get());
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        field->setCompleter(completer);
        field->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(field.get()));
        field->activateWindow();
        field->setFocus();
        QTest::keyClick(field->windowHandle(), Qt::Key_A);
        QTest::keyClick(field->windowHandle(), Qt::Key_L);
        ASSERT_TRUE(WaitFor([&] { return completer->popup()->isVisible(); })) << "the completion list shows";
        popup = completer->popup();
    }

    // Input for the next yield of a job or, between jobs, for the loop's next pass: queued as the
    // window system queues it.
    static void PostMouse(QWindow* native, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QCoreApplication::postEvent(native, new QMouseEvent(type, at, at, native->mapToGlobal(at.toPoint()), button,
                                                            buttons, Qt::NoModifier));
    }

    // A job's window, shown: its Stop button and a box, each counting its clicks.
    struct StopAndBoxWindow {
        fw::Ref<fw::Window> window;
        fw::Ref<fw::PushButton> stop;
        fw::Ref<fw::CheckBox> box;
        int stopClicks = 0, boxClicks = 0;
    };
    std::unique_ptr<StopAndBoxWindow> ShowStopAndBoxWindow() {
        auto shown = std::make_unique<StopAndBoxWindow>();
        shown->window = fw::Window::Create();
        shown->window->ApplyAttributes({{"Title", "Workflow"}, {"Width", 300}, {"Height", 100}});
        shown->stop = shown->window->AddControl<fw::PushButton>("BevelButton4", {{"Left", 10}, {"Top", 10}, {"Caption", "Stop"}});
        shown->box = shown->window->AddControl<fw::CheckBox>(
            "CheckBox1", {{"Left", 10}, {"Top", 50}, {"Width", 150}, {"Caption", "Open"}});
        shown->stop->Action = [counts = shown.get()] { ++counts->stopClicks; };
        shown->box->Action = [counts = shown.get()] { ++counts->boxClicks; };
        shown->window->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*shown->window)));
        return shown;
    }

    std::unique_ptr<QLineEdit> field;
    QWidget* popup = nullptr;
};

// Qt closes its popups when a window shows, over and over while the close does not happen: after
// a thousand tries this hides the popup, so that a gate that holds the close fails the test
// instead of eating all memory. Installed after the gate, it sees each event first.
class PopupCloseGuard : public QObject {
public:
    explicit PopupCloseGuard(QWidget* popup) : popup_(popup) { qApp->installEventFilter(this); }
    ~PopupCloseGuard() override { qApp->removeEventFilter(this); }
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && popup_ && watched == popup_->windowHandle() && ++closes == 1000)
            popup_->hide();
        return false;
    }

private:
    QPointer<QWidget> popup_;
};

TEST_F(QtInputGateTest, AWindowShownWhileTheGateHoldsClosesACompletionListAndHeldClicksArriveOnce) {
    auto shown = ShowStopAndBoxWindow();
    OpenCompletionList();

    // A click on the box, queued for the job's first yield: it waits until the job is over.
    QWindow* native = NativeWindow(*shown->window);
    const QPointF at = InWindow(WidgetOf(*shown->box), QPoint(8, 10));
    PostMouse(native, QEvent::MouseButtonPress, at, Qt::LeftButton);
    PostMouse(native, QEvent::MouseButtonRelease, at, Qt::NoButton);

    // The job reads a workflow and opens its window midway, as opening a workflow file does.
    fw::qt::QtInputGate& gate = backend->InputGate();
    PopupCloseGuard guard(popup);
    fw::Ref<fw::Window> opened;
    std::size_t mostHeld = 0;
    for (int pass = 0; pass < 200; ++pass) {
        if (pass == 20) {
            opened = fw::Window::Create();
            opened->ApplyAttributes({{"Title", "Opened.pwf"}, {"Width", 300}, {"Height", 100}});
            opened->Show();
        }
        fw::Yield();
        mostHeld = std::max(mostHeld, gate.HeldCount());
    }
    EXPECT_FALSE(popup->isVisible()) << "the completion list closed when the window showed";
    EXPECT_LE(mostHeld, 2u) << "only the click was held";
    EXPECT_LT(guard.closes, 1000) << "Qt had to close the popup over and over";
    EXPECT_EQ(shown->boxClicks, 0) << "the click waits for the job";

    EXPECT_TRUE(WaitFor([&] { return shown->boxClicks > 0; })) << "the held click arrives after the job";
    QTest::qWait(0);
    EXPECT_EQ(shown->boxClicks, 1) << "and only once";
    EXPECT_TRUE(shown->box->Value());
    EXPECT_EQ(gate.HeldCount(), 0u);
}

TEST_F(QtInputGateTest, WhatTheGateHoldsStaysBounded) {
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Title", "untitled"}, {"Width", 300}, {"Height", 100}});
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    QWindow* native = NativeWindow(*window);
    fw::qt::QtInputGate& gate = backend->InputGate();

    // A mouse moved all through a job: only its last place is kept.
    for (int i = 0; i < 1000; ++i) {
        PostMouse(native, QEvent::MouseMove, QPointF(10 + i % 200, 50), Qt::NoButton);
    }
    fw::Yield();
    EXPECT_EQ(gate.HeldCount(), 1u);

    // Keys without end: held up to the bound, the rest dropped.
    for (std::size_t i = 0; i < 2 * fw::qt::QtInputGate::kMostHeld; ++i)
        QCoreApplication::postEvent(native, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    fw::Yield();
    EXPECT_EQ(gate.HeldCount(), fw::qt::QtInputGate::kMostHeld);
    EXPECT_TRUE(WaitFor([&] { return gate.HeldCount() == 0; })) << "released after the job";
}

// A completion list left open when a job starts would take the first click on Stop for itself.
TEST_F(QtInputGateTest, AClickOnStopWhileACompletionListIsOpenStopsTheJob) {
    auto shown = ShowStopAndBoxWindow();
    OpenCompletionList();
    QWindow* native = NativeWindow(*shown->window);
    const QPointF at = InWindow(WidgetOf(*shown->stop), QPoint(-1, -1));
    PostMouse(native, QEvent::MouseButtonPress, at, Qt::LeftButton);
    PostMouse(native, QEvent::MouseButtonRelease, at, Qt::NoButton);
    for (int pass = 0; pass < 50 && shown->stopClicks == 0; ++pass) fw::Yield();
    EXPECT_EQ(shown->stopClicks, 1) << "the first click stops the job";
    EXPECT_FALSE(popup->isVisible());
}

// The cancel keys are a running job's only in the job's own window: in Qt's own windows (a file
// dialog's completion list) and in the program's other windows (a question) Escape acts there.
TEST_F(QtInputGateTest, ACancelKeyCountsForAJobOnlyInItsOwnWindow) {
    auto jobWindow = fw::Window::Create();
    jobWindow->ApplyAttributes({{"Title", "Workflow"}, {"Width", 300}, {"Height", 100}});
    jobWindow->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*jobWindow)));
    jobWindow->WatchCancelKeys(true);

    OpenCompletionList();
    QTest::keyClick(field->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !popup->isVisible(); })) << "Escape closed the completion list";
    QTest::qWait(0);
    EXPECT_FALSE(jobWindow->TakeCancelKeyPress());
    field.reset();

    auto question = fw::Window::Create();
    question->ApplyAttributes({{"Title", "Question"}, {"Width", 300}, {"Height", 100}});
    auto no = question->AddControl<fw::PushButton>("PushButton2", {{"Left", 10}, {"Top", 10}, {"Caption", "No"}, {"Cancel", true}});
    int noPresses = 0;
    no->Action = [&] { ++noPresses; };
    question->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*question)));
    QTest::keyClick(NativeWindow(*question), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return noPresses == 1; })) << "Escape answered the question";
    EXPECT_FALSE(jobWindow->TakeCancelKeyPress());

    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const Qt::Key key = modifiers ? Qt::Key_Period : Qt::Key_Escape;
        QTest::keyClick(NativeWindow(*jobWindow), key, modifiers);
        EXPECT_TRUE(jobWindow->TakeCancelKeyPress()) << "in the job's window";
        EXPECT_FALSE(jobWindow->TakeCancelKeyPress()) << "taken once";
    }
    QTest::keyClick(NativeWindow(*jobWindow), Qt::Key_Escape);
    jobWindow->WatchCancelKeys(false);
    EXPECT_FALSE(jobWindow->TakeCancelKeyPress()) << "nothing of it outlives the job";
    QTest::keyClick(NativeWindow(*jobWindow), Qt::Key_Escape);
    EXPECT_FALSE(jobWindow->TakeCancelKeyPress()) << "no job, no press";
}

// A press and its release reach a button together or wait together, however the job's yields
// and ends fall between them: a press alone leaves the button down and the click lost.
TEST_F(QtInputGateTest, APressAndItsReleasePassOrWaitTogether) {
    enum class Step { PressStop, ReleaseStop, DoubleClickStop, PressBox, ReleaseBox, FillGate, Yield, AfterJob };
    using enum Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int stopClicks, boxClicks;
    };
    const Case cases[] = {
        {"a press on Stop whose job ends before its release, then a click in the next job",
         {PressStop, Yield, ReleaseStop, AfterJob, PressBox, ReleaseBox, Yield, AfterJob}, 1, 1},
        {"a held press whose release comes after the job, before the press is sent",
         {PressBox, Yield, ReleaseBox, AfterJob}, 0, 1},
        {"a double click on Stop", {PressStop, ReleaseStop, DoubleClickStop, ReleaseStop, Yield, AfterJob}, 2, 0},
        {"the bound on held input reached between a press and its release",
         {FillGate, PressBox, Yield, ReleaseBox, Yield, AfterJob}, 0, 1},
    };
    fw::qt::QtInputGate& gate = backend->InputGate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = ShowStopAndBoxWindow();
        QWindow* native = NativeWindow(*shown->window);
        auto* stopButton = qobject_cast<QAbstractButton*>(WidgetOf(*shown->stop));
        auto* boxButton = qobject_cast<QAbstractButton*>(WidgetOf(*shown->box));
        const QPointF onStop = InWindow(stopButton, QPoint(-1, -1)), onBox = InWindow(boxButton, QPoint(8, 8));
        for (Step step : c.steps) {
            switch (step) {
            case PressStop: PostMouse(native, QEvent::MouseButtonPress, onStop, Qt::LeftButton); break;
            case ReleaseStop: PostMouse(native, QEvent::MouseButtonRelease, onStop, Qt::NoButton); break;
            case DoubleClickStop:
                PostMouse(native, QEvent::MouseButtonPress, onStop, Qt::LeftButton);
                PostMouse(native, QEvent::MouseButtonDblClick, onStop, Qt::LeftButton);
                break;
            case PressBox: PostMouse(native, QEvent::MouseButtonPress, onBox, Qt::LeftButton); break;
            case ReleaseBox: PostMouse(native, QEvent::MouseButtonRelease, onBox, Qt::NoButton); break;
            case FillGate:
                for (std::size_t i = 0; i + 1 < fw::qt::QtInputGate::kMostHeld; ++i)
                    QCoreApplication::postEvent(native, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
                break;
            case Yield: fw::Yield(); break;
            case AfterJob:
                // The loop's first pass after the job: input that came meanwhile, then what was held.
                QCoreApplication::sendPostedEvents();
                ASSERT_TRUE(WaitFor([&] { return gate.HeldCount() == 0; }));
                QTest::qWait(0);
                break;
            }
        }
        EXPECT_EQ(shown->stopClicks, c.stopClicks);
        EXPECT_EQ(shown->boxClicks, c.boxClicks);
        EXPECT_FALSE(stopButton->isDown()) << "Stop left pressed";
        EXPECT_FALSE(boxButton->isDown()) << "the box left pressed";
        shown->window->Close();
    }
}

// A job that asks a question: what was held for the window the question now blocks is dropped,
// as Qt drops input to a blocked window, never sent behind the question.
TEST_F(QtInputGateTest, InputHeldForAWindowThatAQuestionBlocksIsDropped) {
    enum class Input { Click, CloseBox, Space };
    const struct {
        const char* name;
        Input input;
    } cases[] = {{"a click on a box", Input::Click}, {"the close box", Input::CloseBox}, {"Space on a box", Input::Space}};
    fw::qt::QtInputGate& gate = backend->InputGate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = ShowStopAndBoxWindow();
        WidgetOf(*shown->box)->setFocus();
        QWindow* native = NativeWindow(*shown->window);
        const QPointF at = InWindow(WidgetOf(*shown->box), QPoint(8, 10));
        switch (c.input) {
        case Input::Click:
            PostMouse(native, QEvent::MouseButtonPress, at, Qt::LeftButton);
            PostMouse(native, QEvent::MouseButtonRelease, at, Qt::NoButton);
            break;
        case Input::CloseBox: QCoreApplication::postEvent(native, new QCloseEvent); break;
        case Input::Space:
            QCoreApplication::postEvent(native, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
            QCoreApplication::postEvent(native, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
            break;
        }
        fw::Yield();
        ASSERT_GT(gate.HeldCount(), 0u) << "the input waits for the job";

        auto question = fw::Window::Create();
        question->ApplyAttributes({{"Title", "Stop Job?"}, {"Frame", 1}, {"Width", 300}, {"Height", 100}});
        bool reachedBehindQuestion = true;
        QTimer answer;  // once the question is up and the gate is empty
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* asked = WidgetOf(*question);
            if (!asked || !asked->isVisible() || gate.HeldCount() != 0) return;
            reachedBehindQuestion = shown->boxClicks > 0 || shown->window->IsClosed();
            question->Close();
        });
        answer.start(10);
        question->ShowModal();
        EXPECT_FALSE(reachedBehindQuestion);
        QTest::qWait(0);
        EXPECT_EQ(shown->boxClicks, 0) << "nor after it";
        EXPECT_FALSE(shown->window->IsClosed()) << "nor after it";
        shown->window->Close();
    }
}

}  // namespace
