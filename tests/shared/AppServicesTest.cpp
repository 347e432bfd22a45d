// The application services every window and job uses: the log line's exact form under a fixed
// clock, a log that cannot be written, and the accessor with and without an application object.
#include <gtest/gtest.h>

#include "framework/core/NilObjectException.h"
#include "framework/text/Date.h"
#include "shared/AppServices.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using quillark::App;
using quillark::AppServices;

// Gives AppServices empty bodies for every override it requires, so a test can build one and
// exercise only the log and App(). As the last test shows, constructing one makes it the object
// App() returns, and destroying it leaves App() with none.
class LogOnlyApp : public AppServices {
public:
    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window*) override {}
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }
};

// Replaces the Date clock for as long as the object lives. The constructor installs a now source
// that always returns totalSeconds, and the destructor installs an empty source so later tests
// read the real clock again.
class FixedClock {
public:
    explicit FixedClock(double totalSeconds) {
        fw::Date::SetNowSourceForTests([totalSeconds] { return totalSeconds; });
    }
    ~FixedClock() { fw::Date::SetNowSourceForTests({}); }
};

TEST(AppServicesTest, EachLogLineIsShortDateBlankShortTimeColonMessage) {
    ScratchFolder scratch;
    FixedClock clock(3'786'825'600.0 + 9 * 3600 + 5 * 60);  // 2024-01-01 09:05 local
    LogOnlyApp app;
    app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("log.txt"));
    app.WriteLog("a.pdf: could not open");
    app.WriteLog("b.pdf: ok");
    const fw::Date now;
    // The stamp comes from a Date made under the same fixed clock, so the expectation follows the
    // local date and time formats instead of hard-coding them. Each line is the stamp, then the
    // message with no space after the colon, then one "\n".
    const std::string stamp = now.ShortDate() + " " + now.ShortTime() + ":";
    EXPECT_EQ(scratch.ReadFile("log.txt"), stamp + "a.pdf: could not open\n" + stamp + "b.pdf: ok\n");
}

TEST(AppServicesTest, ALogThatCannotBeOpenedLosesTheLineSilently) {
    ScratchFolder scratch;
    LogOnlyApp app;
    // The parent folder does not exist, so the log file cannot be created; the next steps show
    // that WriteLog neither raises nor creates anything, whether the file cannot be opened or
    // logfile is nil.
    app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("missing-folder/log.txt"));
    app.WriteLog("lost");
    app.logfile = nullptr;
    app.WriteLog("lost too");
    EXPECT_EQ(scratch.Listing(), "");
}

TEST(AppServicesTest, AppIsTheLatestApplicationObjectAndNilWithoutOne) {
    // Before any AppServices object exists, App() raises instead of returning a null reference.
    EXPECT_THROW(App(), fw::NilObjectException);
    {
        LogOnlyApp app;
        EXPECT_EQ(&App(), &app);
    }
    // Once the only application object has gone out of scope, App() raises again.
    EXPECT_THROW(App(), fw::NilObjectException);
}

}  // namespace
}  // namespace quillark::test
