// The application's windows as the Qt backend shows them: the workflow window with its menu bar
// and run-button pictures, the preferences dialog and the About box, each saved as a screenshot
// beside the test program; and the menus' shortcuts and enabling as the user meets them.
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AboutBox.h"
#include "app/BundlePictures.h"
#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "app/PrefsDialog.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "workflow/AddInfoDialog.h"
#include "framework/files/SpecialFolder.h"
#include "framework/ui/WindowRegistry.h"
#include "support/QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"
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

// Every window shows the one menu bar: its Window menu lists every open window, the ones opened
// after it included, and forgets a closed one.
TEST_F(AppScreensTest, EveryWindowsWindowMenuListsEveryOpenWindow) {
    auto windowMenuOf = [&](const fw::Ref<fw::Window>& window) {
        QStringList entries;
        QWidget* widget = WidgetOf(*window);
        if (!widget) return std::string();
        for (QAction* menu : widget->findChild<QMenuBar*>()->actions()) {
            if (menu->text() != "Window") continue;
            for (QAction* entry : menu->menu()->actions())
                if (entry->isVisible()) entries << entry->text();
        }
        return entries.join(", ").toStdString();
    };
    app->NewWorkflow();
    app->NewWorkflow();
    const std::string all = "untitled\tCtrl+1, untitled 2\tCtrl+2, untitled 3\tCtrl+3";
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(windowMenuOf(app->wfs.at(i)), all) << "window " << i;
    app->wfs.at(2)->Close();
    const std::string left = "untitled\tCtrl+1, untitled 3\tCtrl+2";
    EXPECT_EQ(windowMenuOf(app->wfs.at(1)), left);
    EXPECT_EQ(windowMenuOf(app->wfs.at(3)), left);
}

// Each file dialog names its kinds of file in words and finds their files whatever the case of
// their extension; the workflow window's Open offers workflows and PDF files together first.
TEST_F(AppScreensTest, FileDialogsOfferTheirKindsOfFileByNameInAnyLetterCase) {
    auto workflow = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    ASSERT_TRUE(workflow);
    const QString pwf = "*.pwf *.[pP][wW][fF]", pdf = "*.pdf *.[pP][dD][fF]", log = "*.log *.[lL][oO][gG]";
    struct Case {
        const char* dialog;
        std::function<void()> show;
        QStringList filters;
        QStringList firstFinds;
    };
    const std::vector<Case> cases = {
        {"the workflow window's Open", [&] { workflow->_FileOpen_Action(); },
         {"Workflows and PDF files (" + pwf + " " + pdf + ")", "Workflows (" + pwf + ")", "PDF files (" + pdf + ")"},
         {"a.pwf", "b.PWF", "c.Pwf", "d.pdf", "e.PDF", "f.Pdf"}},
        {"the application's Open", [&] { app->_FileOpen_Action(); }, {"Workflows (" + pwf + ")"}, {"a.pwf", "b.PWF", "c.Pwf"}},
        {"Save As", [&] { workflow->_FileSaveAs_Action(); }, {"Workflows (" + pwf + ")"}, {"a.pwf", "b.PWF", "c.Pwf"}},
        {"Choose Logfile", [&] { app->_FileLogfile_Action(); }, {"Log files (" + log + ")"}, {"g.log", "h.LOG"}},
    };
    const QStringList files = {"a.pwf", "b.PWF", "c.Pwf", "d.pdf", "e.PDF", "f.Pdf", "g.log", "h.LOG", "i.txt", "pdf"};
    for (const QString& name : files) {
        QFile file(QString::fromStdString(scratch.PathOf(name.toStdString())));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const Case& c : cases) {
        QStringList shown;
        bool detailsHidden = false;
        LookAtNextFileDialog([&](QFileDialog& dialog) {
            shown = dialog.nameFilters();
            detailsHidden = dialog.testOption(QFileDialog::HideNameFilterDetails);
        });
        c.show();
        EXPECT_EQ(shown.join(" | ").toStdString(), c.filters.join(" | ").toStdString()) << c.dialog;
        EXPECT_TRUE(detailsHidden) << c.dialog << ": the patterns are not for a person to read";
        if (shown.isEmpty()) continue;
        // The first entry's patterns as the dialog applies them, here even where case counts.
        static const QRegularExpression patterns(R"(\(([^)]*)\)$)");
        const QStringList globs = patterns.match(shown.first()).captured(1).split(' ', Qt::SkipEmptyParts);
        QDir folder(QString::fromStdString(scratch.Path()));
        const QStringList found = folder.entryList(globs, QDir::Files | QDir::CaseSensitive, QDir::Name);
        EXPECT_EQ(found.join(' ').toStdString(), c.firstFinds.join(' ').toStdString()) << c.dialog;
    }
}

// The keyboard as on every desktop, with real keys: Tab and Shift+Tab walk the controls and the
// focused one shows its mark, Space toggles a box, Down chooses a type, Escape cancels.
TEST_F(AppScreensTest, TabSpaceAndEscapeWorkInTheDialogsAndTheWorkflowWindow) {
    auto prefs = PrefsDialog::Instance();
    prefs->Show();
    QWidget* top = WidgetOf(*prefs);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    auto first = prefs->ControlNamed<fw::CheckBox>("CheckBox1");
    auto second = prefs->ControlNamed<fw::CheckBox>("CheckBox2");
    const bool ticked = first->Value();
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*first)->hasFocus(); })) << "the first control has the keyboard";
    const QImage unmarked = WidgetOf(*second)->grab().toImage();
    Key(top, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*second)->hasFocus(); }));
    EXPECT_TRUE(second->HasFocus());
    EXPECT_NE(WidgetOf(*second)->grab().toImage(), unmarked) << "the focus shows a mark";
    SaveScreenshot(top, "keys-preferences-second-box");
    // A button that is not the default one shows it too.
    auto cancel = prefs->ControlNamed<fw::PushButton>("PushButton2");
    const QImage cancelUnmarked = WidgetOf(*cancel)->grab().toImage();
    Key(top, Qt::Key_Tab);
    Key(top, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*cancel)->hasFocus(); }));
    EXPECT_NE(WidgetOf(*cancel)->grab().toImage(), cancelUnmarked) << "the button shows the focus";
    for (int i = 0; i < 3; ++i) Key(top, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*first)->hasFocus(); }));
    EXPECT_EQ(WidgetOf(*second)->grab().toImage(), unmarked) << "and takes it along";
    Key(top, Qt::Key_Space);
    EXPECT_TRUE(WaitFor([&] { return first->Value() != ticked; })) << "Space toggled the box";
    Key(top, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !prefs->Visible(); })) << "Escape cancelled";
    EXPECT_EQ(first->Value(), ticked) << "and nothing was kept";

    auto info = fw::Window::Create<AddInfoDialog>();
    info->Show();
    top = WidgetOf(*info);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*info->EditField1)->hasFocus(); }));
    QTest::keyClicks(WidgetOf(*info->EditField1), "Dept");
    const QImage typeUnmarked = WidgetOf(*info->PopupMenu1)->grab().toImage();
    Key(top, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*info->PopupMenu1)->hasFocus(); })) << "Tab left the key field";
    EXPECT_NE(WidgetOf(*info->PopupMenu1)->grab().toImage(), typeUnmarked) << "the type menu shows the focus";
    Key(top, Qt::Key_Down);
    EXPECT_TRUE(WaitFor([&] { return info->PopupMenu1->Text() == "Date"; }));
    EXPECT_EQ(info->EditField1->Text(), "Dept");
    SaveScreenshot(top, "keys-add-info-type");
    Key(top, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !info->Visible(); })) << "Escape cancelled";

    auto workflow = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    ASSERT_TRUE(workflow);
    workflow->Show();
    top = WidgetOf(*workflow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    // The run buttons are off while the window is stopped; the other pages' controls hide.
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*workflow->ListBox2)->hasFocus(); }));
    const QImage listUnmarked = WidgetOf(*workflow->ListBox2)->grab().toImage();
    std::vector<fw::String> walked;
    for (int i = 0; i < 3; ++i) {
        Key(top, Qt::Key_Tab);
        ASSERT_TRUE(WaitFor([&] {
            auto focus = workflow->Focus();
            return focus && WidgetOf(*focus) && WidgetOf(*focus)->hasFocus() && focus->Name() != (walked.empty() ? "ListBox2" : walked.back());
        })) << i;
        walked.push_back(workflow->Focus()->Name());
    }
    EXPECT_EQ(walked, (std::vector<fw::String>{"DisclosureTriangle1", "PopupMenu2", "ListBox2"}));
    EXPECT_NE(WidgetOf(*workflow->ListBox2)->grab().toImage(), listUnmarked) << "the list shows the focus";
    SaveScreenshot(top, "keys-workflow-window-list-focus");
    Key(top, Qt::Key_Backtab, Qt::ShiftModifier);
    Key(top, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(*workflow->DisclosureTriangle1)->hasFocus(); }));
    SaveScreenshot(top, "keys-workflow-window-triangle-focus");
}

// A save dialog suggests a name a person would type: the filter's letter-case pattern never takes
// the place of the suggestion's extension, and a window loaded from a file that is no workflow
// suggests a workflow's name beside it rather than the file itself. A workflow typed without an
// extension gets ".pwf" before the dialog looks for a file to replace; the log, which is added
// to, is chosen without a question about replacing it.
TEST_F(AppScreensTest, SaveDialogsSuggestRealNamesAndAskOnlyWhenAFileWouldBeReplaced) {
    auto workflow = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    ASSERT_TRUE(workflow);
    scratch.WriteFile("in.pdf", TestPdf::Simple());
    struct Case {
        const char* dialog;
        std::function<void()> show;
        std::function<bool()> done;
        const char* suggested;
        const char* defaultSuffix;
        bool asksBeforeReplacing;
    };
    fw::Ref<WorkflowWindow> loaded;
    const std::vector<Case> cases = {
        {"Save PDF with Save as $F",
         [&] { workflow->ProcessFile(fw::FolderItem::FromPosixPath(scratch.PathOf("in.pdf")), ""); },
         [&] { return !workflow->processingJob; }, "in.pdf", "", true},
        {"Save of a window loaded from a PDF",
         [&] {
             // As loading leaves it (the workflow tests load one): the file's name, no file.
             loaded = fw::Window::Create<WorkflowWindow>();
             loaded->SetTitle("x.pdf");
             loaded->_FileSave_Action();
         },
         [] { return true; }, "x.pwf", "pwf", true},
        {"Save As of a new window", [&] { workflow->_FileSaveAs_Action(); }, [] { return true; }, "untitled", "pwf",
         true},
        {"Choose Logfile", [&] { app->_FileLogfile_Action(); }, [] { return true; }, "Quillark Logfile", "", false},
    };
    for (const Case& c : cases) {
        QString shown, suffix;
        bool asks = false;
        LookAtNextFileDialog([&](QFileDialog& dialog) {
            if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) shown = name->text();
            suffix = dialog.defaultSuffix();
            asks = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        });
        c.show();
        EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty() && c.done(); })) << c.dialog;
        EXPECT_EQ(shown.toStdString(), c.suggested) << c.dialog;
        EXPECT_EQ(suffix.toStdString(), c.defaultSuffix) << c.dialog;
        EXPECT_EQ(asks, c.asksBeforeReplacing) << c.dialog;
    }
}

// Menu keys pressed in a file dialog do not reach the window behind it (Ctrl+W closed it, and
// the program ended as the dialog went with it); a window that closes all the same ends its
// dialog as cancelled.
TEST_F(AppScreensTest, MenuKeysInAFileDialogLeaveTheWindowBehindItAlone) {
    auto workflow = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    ASSERT_TRUE(workflow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*workflow)));
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"Open", [&] { workflow->_FileOpen_Action(); }},
        {"Process File", [&] { workflow->_FileProcessFile_Action(); }},
        {"Process Folder", [&] { workflow->_FileProcessFolder_Action(); }},
    };
    for (const auto& [name, show] : dialogs) {
        SCOPED_TRACE(name);
        const int windows = fw::WindowCount();
        int dialogsUp = 0;
        LookAtNextFileDialog([&](QFileDialog& dialog) {
            for (Qt::Key key : {Qt::Key_W, Qt::Key_O, Qt::Key_N}) QTest::keyClick(dialog.windowHandle(), key, Qt::ControlModifier);
            QTest::qWait(20);
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) ++dialogsUp;
            EXPECT_FALSE(workflow->IsClosed());
            EXPECT_EQ(fw::WindowCount(), windows);
        });
        show();
        EXPECT_EQ(dialogsUp, 1);
        EXPECT_FALSE(workflow->IsClosed());
    }

    LookAtNextFileDialog([&](QFileDialog&) {
        workflow->CloseWithoutAsking();
        QTest::qWait(20);
    });
    workflow->_FileOpen_Action();
    EXPECT_TRUE(workflow->IsClosed());
}

}  // namespace
}  // namespace quillark::test
