// The message dialog in Qt: each button answers its number, a ticked check box negates it,
// Return presses the right-hand button, and a showing ended by closing answers 0; shown from the
// event thread (a nested loop) as the workflow window does, and answered through real clicks.
#include <QAbstractButton>
#include <QCheckBox>
#include <QTimer>
#include <functional>

#include "support/QtTestSupport.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "shared/StandardDialog.h"

namespace {

using quillark::StandardDialog;
using quillark::test::QtFixture;

class StandardDialogQtTest : public QtFixture {
protected:
    // Runs DoDialog on the event thread; `answer` acts on the shown dialog from inside its loop.
    int Ask(const std::function<void(StandardDialog&)>& answer, bool withCheckBox = false) {
        auto dialog = fw::Window::Create<StandardDialog>();
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, dialog, answer, timer] {
            QWidget* widget = WidgetOf(*dialog);
            if (!widget || !widget->isVisible() || !dialog->IsModal()) return;  // not up yet
            timer->stop();
            answer(*dialog);
        });
        timer->start();
        const int result = withCheckBox ? dialog->DoDialog("Question", "Which one?", "One", "Two", "Three", "", 2)
                                        : dialog->DoDialog("Question", "Which one?", "One", "Two", "Three", 2);
        delete timer;
        return result;
    }
    void ClickButton(StandardDialog& dialog, const char* name) { Click(WidgetOf(*dialog.FindControl(name))); }
};

TEST_F(StandardDialogQtTest, EachButtonAnswersItsNumber) {
    EXPECT_EQ(Ask([this](StandardDialog& d) { ClickButton(d, "PushButton1"); }), 1);
    EXPECT_EQ(Ask([this](StandardDialog& d) { ClickButton(d, "PushButton2"); }), 2);
    EXPECT_EQ(Ask([this](StandardDialog& d) { ClickButton(d, "PushButton3"); }), 3);
}

TEST_F(StandardDialogQtTest, ReturnPressesTheRightHandButton) {
    EXPECT_EQ(Ask([this](StandardDialog& d) { Key(WidgetOf(d), Qt::Key_Return); }), 1);
}

TEST_F(StandardDialogQtTest, TickedCheckBoxNegatesTheAnswer) {
    const int answer = Ask(
        [this](StandardDialog& d) {
            auto* box = static_cast<QCheckBox*>(WidgetOf(*d.FindControl("CheckBox1")));
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->text(), "Don't display this message again");
            Click(box);
            ClickButton(d, "PushButton2");
        },
        true);
    EXPECT_EQ(answer, -2);
    EXPECT_EQ(Ask([this](StandardDialog& d) { ClickButton(d, "PushButton1"); }, true), 1);
}

TEST_F(StandardDialogQtTest, ClosingWithoutAButtonAnswersZero) {
    EXPECT_EQ(Ask([this](StandardDialog& d) {
                  Key(WidgetOf(d), Qt::Key_Escape);  // no cancel button: nothing happens
                  EXPECT_TRUE(d.Visible());
                  d.Close();
              }),
              0);
}

}  // namespace
