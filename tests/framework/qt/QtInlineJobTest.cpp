// An inline job on the event thread: its yields let the cancel keys and the Stop button through,
// hold every other input back until the job is over, and fire no timer meanwhile.
#include <QKeyEvent>
#include <QMouseEvent>

#include "support/QtTestSupport.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Timer.h"
#include "framework/runtime/Yield.h"

namespace {

using quillark::test::QtFixture;

class QtInlineJobTest : public QtFixture {
protected:
    QtInlineJobTest() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;  // every Yield() ends a slice
        fw::Scheduler::Instance().Configure(options);
    }

    // Queues a click where the platform would deliver it: to the native window.
    void QueueClick(QWidget* widget, QPoint point) {
        QWindow* window = widget->window()->windowHandle();
        const QPointF local = InWindow(widget, point);
        const QPointF global = window->mapToGlobal(local.toPoint());
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

TEST_F(QtInlineJobTest, YieldsPassStopAndCancelKeysAndHoldOtherInput) {
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Title", "untitled"}, {"Width", 300}, {"Height", 100}});
    auto stop = window->AddControl<fw::PushButton>("BevelButton4", {{"Left", 10}, {"Top", 10}, {"Caption", "Stop"}});
    auto box = window->AddControl<fw::CheckBox>("CheckBox1", {{"Left", 10}, {"Top", 50}, {"Width", 150}, {"Caption", "Open"}});
    bool stopPressed = false;
    stop->Action = [&] { stopPressed = true; };
    int ticks = 0;
    auto timer = window->AddTimer("Timer1", {{"Mode", 2}, {"Period", 1}});
    timer->SetAction([&] { ++ticks; });
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));

    // The job: yields until the Stop button or a cancel key stops it. The input for each job is
    // queued before it starts; one click each, as a person would give it.
    bool cancelled = false;
    auto runJob = [&] {
        stopPressed = false;
        cancelled = false;
        window->WatchCancelKeys(true);
        int passes = 0;
        while (!stopPressed && !cancelled && passes < 100000) {
            ++passes;
            fw::Yield();
            cancelled = window->TakeCancelKeyPress();
        }
        window->WatchCancelKeys(false);
    };

    QueueClick(WidgetOf(*box), QPoint(8, 10));  // on the box itself
    QCoreApplication::postEvent(NativeWindow(*window), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    const int ticksBefore = ticks;
    runJob();
    EXPECT_TRUE(cancelled) << "Escape stops the job";
    EXPECT_FALSE(box->Value()) << "other input waits";
    EXPECT_EQ(ticks, ticksBefore) << "no timer fires inside the job";
    EXPECT_TRUE(WaitFor([&] { return box->Value(); })) << "held input arrives once the job is over";
    EXPECT_TRUE(WaitFor([&] { return ticks > ticksBefore; }));

    QueueClick(WidgetOf(*stop), WidgetOf(*stop)->rect().center());
    runJob();
    EXPECT_TRUE(stopPressed) << "the Stop button takes clicks during the job";
    EXPECT_FALSE(cancelled);
}

}  // namespace
