// Start-up without a display: the program runs on the offscreen platform and says so on
// standard error. Checked once as a rule over the environment, and once for real in a child
// process started without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM; a Qt test program run
// by hand that way falls back to offscreen as well.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "framework/qt/QtBackend.h"
#include "support/QtTestSupport.h"

namespace {

using fw::qt::QtBackend;

TEST(QtStartTest, OffscreenOnlyWhenNothingNamesADisplayOrPlatform) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool offscreen;
    };
    for (const Case& c : {Case{nullptr, nullptr, nullptr, true}, Case{"", "", "", true}, Case{nullptr, ":0", nullptr, false},
                          Case{nullptr, nullptr, "wayland-0", false}, Case{"xcb", nullptr, nullptr, false},
                          Case{"offscreen", nullptr, nullptr, false}}) {
        const auto choice = QtBackend::ChoosePlatform(c.platform, c.display, c.wayland);
        EXPECT_EQ(choice.useOffscreen, c.offscreen);
        EXPECT_EQ(choice.note != nullptr, c.offscreen) << "a note exactly when falling back";
    }
}

// The child's side: starts the backend as the program does and reports the platform.
TEST(QtStartChild, StartsTheBackend) {
    if (!std::getenv("QUILLARK_START_CHILD")) GTEST_SKIP() << "runs only as the child of the test below";
    static int argc = 1;
    static char name[] = "quillark";
    static char* argv[] = {name, nullptr};
    auto backend = QtBackend::Start(argc, argv);
    std::printf("platform=%s\n", QGuiApplication::platformName().toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(0);  // one application object per process: leave before gtest goes on
}

// This program started again without a display, running only the named test with the given
// variable set.
void RunChildWithoutADisplay(QProcess& child, const char* test, const char* variable) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert(variable, "1");
    child.setProcessEnvironment(environment);
    child.start("/proc/self/exe", {QString("--gtest_filter=") + test});
}

TEST(QtStartTest, WithoutADisplayTheProgramFallsBackToOffscreenWithANote) {
    QProcess child;
    RunChildWithoutADisplay(child, "QtStartChild.StartsTheBackend", "QUILLARK_START_CHILD");
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("platform=offscreen")) << out.toStdString();
    EXPECT_TRUE(err.contains("offscreen")) << err.toStdString();
}

// The child's side: a window shown through the tests' own fixture.
class QtFixtureChild : public quillark::test::QtFixture {};

TEST_F(QtFixtureChild, ShowsAWindow) {
    if (!std::getenv("QUILLARK_FIXTURE_CHILD")) GTEST_SKIP() << "runs only as the child of the test below";
    auto window = fw::Window::Create();
    window->ApplyAttributes({{"Title", "Child"}, {"Width", 200}, {"Height", 100}});
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*window)));
    std::printf("platform=%s\n", QGuiApplication::platformName().toUtf8().constData());
}

TEST(QtStartTest, ATestProgramRunByHandWithoutADisplayRunsOffscreen) {
    QProcess child;
    RunChildWithoutADisplay(child, "QtFixtureChild.ShowsAWindow", "QUILLARK_FIXTURE_CHILD");
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << QString::fromUtf8(child.readAllStandardError()).toStdString();
    EXPECT_TRUE(out.contains("platform=offscreen")) << out.toStdString();
}

}  // namespace
