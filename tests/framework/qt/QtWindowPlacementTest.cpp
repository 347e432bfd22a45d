// Where windows open on the offscreen platform's screen: a dialog that the Qt backend grows to
// fit a long text is still kept inside the screen's available area.
#include <QScreen>
#include <string>

#include "support/QtTestSupport.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"

namespace {

class QtWindowPlacementTest : public quillark::test::QtFixture {};

// A message dialog whose form leaves one line for its text.
class Message : public fw::Window {
protected:
    void Layout() override {
        ApplyAttributes({{"Title", "Message"}, {"Frame", 2}, {"Width", 400}, {"Height", 60}, {"Resizeable", false},
                         {"Visible", false}});
    }
    void CreateControls() override {
        std::string text = "The job could not finish.";
        for (int line = 1; line <= 12; ++line) text += "\nReason " + std::to_string(line) + ": the output folder is full.";
        AddControl<fw::StaticText>("StaticText1", {{"Left", 10}, {"Top", 10}, {"Width", 380}, {"Height", 17},
                                                   {"Multiline", true}, {"Text", text}});
        AddControl<fw::PushButton>("PushButton1", {{"Left", 310}, {"Top", 34}, {"Width", 80}, {"Height", 20},
                                                   {"Caption", "OK"}, {"Default", true}});
    }
};

TEST_F(QtWindowPlacementTest, ADialogGrownToFitItsTextStaysInsideTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto parent = fw::Window::Create();
    parent->ApplyAttributes({{"Left", area.left() + 100}, {"Top", area.bottom() - 120}, {"Width", 497}, {"Height", 100}});
    parent->Show();
    auto message = fw::Window::Create<Message>();
    message->Show();
    QWidget* widget = WidgetOf(*message);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    ASSERT_GT(widget->height(), 2 * message->Height()) << "the dialog grew to show its text";
    // The platform reports each move back in its own time.
    EXPECT_TRUE(WaitFor([&] { return area.contains(widget->geometry()); }))
        << "the dialog's bottom at " << widget->geometry().bottom() << ", the area's at " << area.bottom();
    EXPECT_EQ(message->Top(), widget->geometry().top()) << "the model knows where the dialog is";
    SaveScreenScreenshot({WidgetOf(*parent), widget}, "grown-dialog-near-the-screen-bottom");
}

}  // namespace
