// Real Qt paints of program code that yields and asks for redraws: no fiber runs and no input is
// processed in the middle of a paint, and a redraw asked for during a paint waits for its end
// instead of painting recursively.
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <string>
#include <vector>

#include "support/QtTestSupport.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/StaticText.h"
#include "framework/runtime/PaintGuard.h"
#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Yield.h"

namespace {

using quillark::test::QtFixture;

// Counts the warnings Qt gives while it lives.
class QtWarningCounter {
public:
    QtWarningCounter() {
        count_ = 0;
        previous_ = qInstallMessageHandler(&Handle);
    }
    ~QtWarningCounter() { qInstallMessageHandler(previous_); }
    int Count() const { return count_; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type != QtDebugMsg && type != QtInfoMsg) ++count_;
    }
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

// The texts a label had when it was painted.
class PaintedTexts : public QObject {
public:
    std::vector<QString> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) texts.push_back(static_cast<QLabel*>(watched)->text());
        return false;
    }
};

class QtPaintTest : public QtFixture {
protected:
    QtPaintTest() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;  // every Yield() ends a slice
        fw::Scheduler::Instance().Configure(options);
        window = fw::Window::Create();
        window->ApplyAttributes({{"Title", "Painter"}, {"Width", 300}, {"Height", 200}});
    }

    fw::Ref<fw::Window> window;
};

TEST_F(QtPaintTest, APaintThatYieldsAndAsksForRedrawsRunsNoFiberAndPaintsNothingWithin) {
    auto canvas = window->AddControl<fw::Canvas>("Canvas1", {{"Left", 10}, {"Top", 10}, {"Width", 40}, {"Height", 40}});
    auto list = window->AddControl<fw::Listbox>("ListBox1", {{"Left", 60}, {"Top", 10}, {"Width", 200}, {"Height", 100}});
    list->AddRow("row");
    int paints = 0;
    bool inPaint = false;
    bool refreshFromPaint = false;
    canvas->Paint = [&](const fw::Ref<fw::Graphics>& g) {
        ++paints;
        inPaint = true;
        for (int i = 0; i < 4; ++i) {
            g->FillRect(0, i, 40, 1);
            fw::Yield();
        }
        if (refreshFromPaint) {
            // Drawn after this paint, not inside it.
            refreshFromPaint = false;
            list->Refresh();
            window->Refresh();
        }
        inPaint = false;
    };
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    QWidget* canvasWidget = WidgetOf(*canvas);
    ASSERT_NE(canvasWidget, nullptr);
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));

    // A job that changes the list, runnable all through the paint.
    bool jobRan = false;
    bool jobRanDuringPaint = false;
    fw::Scheduler::Instance().Spawn([&] {
        jobRanDuringPaint = inPaint;
        list->SetCell(0, 0, "changed");
        jobRan = true;
    });
    const QtWarningCounter warnings;
    const int paintsBefore = paints;
    refreshFromPaint = true;
    canvasWidget->repaint();
    EXPECT_GT(paints, paintsBefore);
    EXPECT_FALSE(fw::PaintGuard::Active());
    EXPECT_FALSE(jobRan);
    EXPECT_TRUE(WaitFor([&] { return jobRan; }));
    EXPECT_FALSE(jobRanDuringPaint);
    EXPECT_EQ(warnings.Count(), 0) << "no recursive repaint";
}

TEST_F(QtPaintTest, AJobWhoseRefreshPaintsAtOnceFinishesThePaintBeforeOthersRun) {
    auto canvas = window->AddControl<fw::Canvas>("Canvas1", {{"Left", 10}, {"Top", 10}, {"Width", 40}, {"Height", 40}});
    int paints = 0;
    bool inPaint = false;
    canvas->Paint = [&](const fw::Ref<fw::Graphics>&) {
        ++paints;
        inPaint = true;
        for (int i = 0; i < 4; ++i) fw::Yield();
        inPaint = false;
    };
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));

    const QtWarningCounter warnings;
    const int paintsBefore = paints;
    bool jobDone = false;
    bool otherRan = false;
    bool otherRanDuringPaint = false;
    auto& scheduler = fw::Scheduler::Instance();
    scheduler.Spawn([&] {
        canvas->Refresh();  // the progress of a job: painted at once, on the job's stack
        jobDone = true;
    });
    scheduler.Spawn([&] {
        otherRanDuringPaint = inPaint;
        otherRan = true;
    });
    EXPECT_TRUE(WaitFor([&] { return jobDone && otherRan; }));
    EXPECT_GT(paints, paintsBefore);
    EXPECT_FALSE(otherRanDuringPaint);
    EXPECT_FALSE(fw::PaintGuard::Active());
    EXPECT_EQ(warnings.Count(), 0);
}

// A job that keeps the loop busy changes the status line at every slice, on a thread or inline on
// the event thread: the window paints it a few times a second, not at every pass of the loop
// between the slices, and ends on its last text.
TEST_F(QtPaintTest, AJobThatKeepsTheLoopBusyHasItsChangesPaintedAFewTimesASecond) {
    auto status = window->AddControl<fw::StaticText>("StaticText2", {{"Left", 10}, {"Top", 10}, {"Width", 200}, {"Height", 20}});
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    QWidget* label = WidgetOf(*status);
    ASSERT_NE(label, nullptr);
    constexpr int kSlices = 40;
    for (const bool inline_ : {false, true}) {
        SCOPED_TRACE(inline_ ? "inline" : "on a thread");
        PaintedTexts painted;
        label->installEventFilter(&painted);
        bool done = false;
        const auto job = [&] {
            for (int i = 1; i <= kSlices; ++i) {
                status->SetText(std::string(inline_ ? "inline " : "thread ") + std::to_string(i));
                // Work that fills the loop's budget for threads, as a job's does.
                const auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(16);
                while (std::chrono::steady_clock::now() < sliceEnd) {
                }
                fw::Yield();
            }
            done = true;
        };
        const auto started = std::chrono::steady_clock::now();
        if (inline_) QTimer::singleShot(0, job);
        else fw::Scheduler::Instance().Spawn(job);
        ASSERT_TRUE(WaitFor([&] { return done; }, 20000));
        const auto elapsed = std::chrono::steady_clock::now() - started;
        const auto atMost = elapsed / std::chrono::milliseconds(200) + 2;
        EXPECT_LE(static_cast<long long>(painted.texts.size()), static_cast<long long>(atMost))
            << "paints over " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
        const QString last = QString::fromStdString(std::string(inline_ ? "inline " : "thread ") + std::to_string(kSlices));
        EXPECT_TRUE(WaitFor([&] { return !painted.texts.empty() && painted.texts.back() == last; }))
            << "the last text painted: "
            << (painted.texts.empty() ? std::string("none") : painted.texts.back().toStdString());
        label->removeEventFilter(&painted);
    }
}

}  // namespace
