// The message dialog in Qt: each button answers its number, a ticked check box negates it,
// Return presses the right-hand button, and a showing ended by closing answers 0; shown from the
// event thread (a nested loop) as the workflow window does, and answered through real clicks.
#include <QAbstractButton>
#include <QCheckBox>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/QtTestSupport.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "shared/StandardDialog.h"

namespace {

using quillark::StandardDialog;
using quillark::test::QtFixture;

class StandardDialogQtTest : public QtFixture {
protected:
    // Runs DoDialog on the event thread; `answer` acts on the shown dialog from inside its loop.
    int Ask(const std::function<void(StandardDialog&)>& answer, bool withCheckBox = false,
            const std::string& message = "Which one?") {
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
        const int result = withCheckBox ? dialog->DoDialog("Question", message, "One", "Two", "Three", "", 2)
                                        : dialog->DoDialog("Question", message, "One", "Two", "Three", 2);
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

// The window is as tall as what it shows: no empty band where a short message leaves its box
// unused or the check box is hidden, all lines of a long message, buttons at the style's height,
// nothing overlapping.
TEST_F(StandardDialogQtTest, TheDialogFitsItsContent) {
    struct Case {
        const char* name;
        std::string message;
        bool withCheckBox;
    };
    std::string longMessage;
    for (int i = 1; i <= 12; ++i) longMessage += "Line " + std::to_string(i) + " of a long message\r";
    const std::vector<Case> cases = {
        {"one line", "Do you want to stop the job \"untitled\"?", false},
        {"one line and the check box", "Do you want to stop the job \"untitled\"?", true},
        {"twelve lines", longMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ask(
            [&](StandardDialog& d) {
                QWidget* content = WidgetOf(*d.FindControl("StaticText1"))->parentWidget();
                auto* label = static_cast<QLabel*>(WidgetOf(*d.FindControl("StaticText1")));
                std::vector<QRect> shown;
                for (const char* name : {"Canvas1", "StaticText1", "CheckBox1", "PushButton1", "PushButton2", "PushButton3"}) {
                    QWidget* widget = WidgetOf(*d.FindControl(name));
                    if (!widget->isVisible()) continue;
                    QRect place = widget->geometry();
                    // The message covers the rows its lines take, not the rest of its box.
                    if (widget == label) place.setHeight(std::min(place.height(), label->heightForWidth(label->width())));
                    shown.push_back(place);
                }
                for (std::size_t i = 0; i < shown.size(); ++i)
                    for (std::size_t j = i + 1; j < shown.size(); ++j)
                        EXPECT_FALSE(shown[i].intersects(shown[j])) << "controls " << i << " and " << j << " overlap";
                // The rows no control covers, between the top and the bottom of the content.
                std::vector<std::pair<int, int>> spans;
                for (const QRect& r : shown) spans.push_back({r.top(), r.bottom() + 1});
                std::sort(spans.begin(), spans.end());
                int reached = 0;
                int widestGap = 0;
                for (const auto& [top, bottom] : spans) {
                    widestGap = std::max(widestGap, top - reached);
                    reached = std::max(reached, bottom);
                }
                widestGap = std::max(widestGap, content->height() - reached);
                EXPECT_LE(widestGap, 16) << "an empty band in a window " << content->height() << " tall";

                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line shows";
                auto* button = static_cast<QPushButton*>(WidgetOf(*d.FindControl("PushButton1")));
                EXPECT_GE(button->height(), button->sizeHint().height()) << "the style's height";
                ClickButton(d, "PushButton1");
            },
            c.withCheckBox, c.message);
    }
}

}  // namespace
