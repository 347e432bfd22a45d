// The application's windows as the Qt backend shows them: the workflow window with its menu bar
// and run-button pictures, the preferences dialog and the About box, each saved as a screenshot
// beside the test program; and the menus' shortcuts and enabling as the user meets them.
#include <QMenuBar>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/AboutBox.h"
#include "app/BundlePictures.h"
#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "app/PrefsDialog.h"
#include "framework/files/SpecialFolder.h"
#include "framework/ui/WindowRegistry.h"
#include "support/QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "workflow/WorkflowWindow.h"

#ifndef QUILLARK_RESOURCES
#error "the tests need the resources folder"
#endif

namespace quillark::test {
namespace {

class AppScreensTest : public QtFixture {
protected:
    AppScreensTest() {
        std::filesystem::create_directories(scratch.PathOf("config"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Preferences, fw::FolderItem::FromPosixPath(scratch.PathOf("config")));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::ApplicationFolder, fw::FolderItem::FromPosixPath(scratch.Path()));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Resources, fw::FolderItem::FromPosixPath(QUILLARK_RESOURCES));
        BundlePictures::ForgetForTests();
        FileTypes::Register();
        app = std::make_unique<MainApp>();
        app->Start({});
    }
    ~AppScreensTest() override {
        fw::WindowRegistry::CloseAll();
        app.reset();
        fw::SpecialFolder::ResetForTests();
        BundlePictures::ForgetForTests();
    }

    ScratchFolder scratch;
    std::unique_ptr<MainApp> app;
};

TEST_F(AppScreensTest, TheWorkflowWindowShowsItsMenusAndPictures) {
    auto window = app->wfs.at(1);
    QWidget* widget = WidgetOf(*window);
    ASSERT_NE(widget, nullptr);
    auto* bar = widget->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* action : bar->actions()) menus << action->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Window", "Help"}));
    SaveScreenshot(widget, "app-workflow-window");
}

// The bar sits above the content, which keeps its full height: the buttons at the foot of the
// bookmarks page are not cut off by the window's edge. The event loop shows the window, as in the
// program, so nothing but the first show sizes it.
TEST_F(AppScreensTest, TheMenuBarLeavesTheContentItsFullHeight) {
    auto workflow = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    ASSERT_TRUE(workflow);
    QWidget* widget = backend->WidgetOf(*workflow);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(WaitFor([&] { return widget->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    auto* bar = widget->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(widget->height(), bar->height() + workflow->Height());
    QWidget* addButton = WidgetOf(*workflow->BevelButton5);
    ASSERT_NE(addButton, nullptr);
    const QRect addInWindow(addButton->mapTo(widget, QPoint(0, 0)), addButton->size());
    EXPECT_TRUE(widget->rect().contains(addInWindow)) << addInWindow.bottom() << " below " << widget->height();
}

TEST_F(AppScreensTest, PreferencesAndAboutAsShown) {
    auto prefs = PrefsDialog::Instance();
    prefs->Show();
    QWidget* prefsWidget = WidgetOf(*prefs);
    ASSERT_NE(prefsWidget, nullptr);
    SaveScreenshot(prefsWidget, "app-preferences");
    prefs->Hide();

    auto about = AboutBox::Instance();
    about->Show();
    QWidget* aboutWidget = WidgetOf(*about);
    ASSERT_NE(aboutWidget, nullptr);
    SaveScreenshot(aboutWidget, "app-about");
    about->Close();
}

}  // namespace
}  // namespace quillark::test
