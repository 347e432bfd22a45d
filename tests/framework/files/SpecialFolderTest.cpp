// The system's folders for temporary files, preferences, state, the application and its resources.
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "framework/files/SpecialFolder.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FolderItem;
using fw::SpecialFolder;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is saved before anything changes. A null value unsets the variable, so a test
    // can also check the case where it is absent.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it had none, so no test's setting
    // reaches a later test.
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as the caller's pointer, so the name must outlive this object; every use here passes a
    // string literal.
    const char* name_;
    // Empty when the variable was unset at construction, which tells the destructor to unset
    // instead of restore.
    std::optional<std::string> old_;
};

// A TMPDIR naming an existing absolute folder is used as it is; otherwise Temporary falls back to
// "/tmp".
TEST(SpecialFolderTest, TemporaryFollowsTMPDIRElseTmp) {
    quillark::test::ScratchFolder scratch;
    {
        ScopedEnvironment tmpdir("TMPDIR", scratch.Path().c_str());
        EXPECT_EQ(SpecialFolder::Temporary()->PosixPath(), scratch.Path());
    }
    // Each value fails a different check: empty, not absolute, and not existing.
    for (const char* unusable : {"", "relative/dir", "/no/such/folder"}) {
        ScopedEnvironment tmpdir("TMPDIR", unusable);
        EXPECT_EQ(SpecialFolder::Temporary()->PosixPath(), "/tmp") << unusable;
    }
}

// The runtime folder is the user's own: XDG_RUNTIME_DIR when it is a folder only the user writes
// in, else one made for the user in the temporary folder; a folder others may write in is none.
TEST(SpecialFolderTest, RuntimeIsAFolderOfTheUsersOwn) {
    quillark::test::ScratchFolder scratch;
    // TMPDIR points at the scratch folder, so the fallback runtime folder is made inside it and
    // goes away with it.
    ScopedEnvironment tmpdir("TMPDIR", scratch.Path().c_str());
    ::mkdir(scratch.PathOf("run").c_str(), 0700);
    {
        // "run" was just made with mode 0700 and belongs to the user, so it is accepted as it is.
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.PathOf("run").c_str());
        ASSERT_TRUE(SpecialFolder::Runtime());
        EXPECT_EQ(SpecialFolder::Runtime()->PosixPath(), scratch.PathOf("run"));
    }
    // The fallback is "quillark-" followed by the real user id, inside the temporary folder.
    const std::string own = scratch.PathOf("quillark-" + std::to_string(::getuid()));
    // Each unusable XDG_RUNTIME_DIR leads to the fallback, which Runtime creates the first time it
    // is needed.
    for (const char* unusable : {"relative/run", "/no/such/folder"}) {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", unusable);
        ASSERT_TRUE(SpecialFolder::Runtime()) << unusable;
        EXPECT_EQ(SpecialFolder::Runtime()->PosixPath(), own) << unusable;
    }
    // The fallback Runtime made must have mode 0700, so no other user can read or write in it.
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "made for others to see";
    // With the variable unset, only the fallback is tried. After the chmod to 0777 it is refused
    // and Runtime gives none.
    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
    ::chmod(own.c_str(), 0777);
    EXPECT_FALSE(SpecialFolder::Runtime()) << "a folder others may write in was taken as the user's own";
}

// A runtime folder that is refused says which folder it was and why, for the log line of the
// claims that then cannot be made there.
TEST(SpecialFolderTest, ARefusedRuntimeFolderSaysWhichAndWhy) {
    // Each Make value puts something at the fallback path that Runtime must refuse, each for a
    // different reason.
    enum class Make { Link, File, WritableByOthers, AnotherUsers };
    const struct {
        const char* name;
        Make make;
        const char* why;
    } cases[] = {
        {"a link", Make::Link, " is a symbolic link"},
        {"a file", Make::File, " is not a folder"},
        {"written by others", Make::WritableByOthers, " may be written by other users"},
        {"another user's", Make::AnotherUsers, " belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a folder to another owner with chown needs the superuser, so that row is skipped
        // in any other run.
        if (c.make == Make::AnotherUsers && ::geteuid() != 0) continue;  // only the superuser gives a folder away
        quillark::test::ScratchFolder scratch;
        // The fallback path lies inside this row's scratch folder. The "others" folder made next
        // gets chmod 0777 after mkdir, because the umask may strip bits from mkdir's mode.
        ScopedEnvironment tmpdir("TMPDIR", scratch.Path().c_str());
        ::mkdir(scratch.PathOf("others").c_str(), 0777);
        ::chmod(scratch.PathOf("others").c_str(), 0777);
        const std::string own = scratch.PathOf("quillark-" + std::to_string(::getuid()));
        switch (c.make) {
            // The link points at a real folder, so only its being a link can cause the refusal.
            case Make::Link: ASSERT_EQ(::symlink(scratch.Path().c_str(), own.c_str()), 0); break;
            case Make::File: scratch.WriteFile("quillark-" + std::to_string(::getuid()), ""); break;
            case Make::WritableByOthers:
                ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
                ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
                break;
            case Make::AnotherUsers:
                ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
                ASSERT_EQ(::chown(own.c_str(), 4242, 4242), 0);
                break;
        }
        // Runtime fills this out-parameter with the reason. The same string is reused for both
        // checks of the row.
        std::string refusal;
        {
            ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
            // With no system folder set, only the fallback is named, e.g. own + " is a symbolic
            // link".
            EXPECT_FALSE(SpecialFolder::Runtime(refusal));
            EXPECT_EQ(refusal, own + c.why);
        }
        // Both the system's folder and the one in the temporary folder are named.
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.PathOf("others").c_str());
        EXPECT_FALSE(SpecialFolder::Runtime(refusal));
        // The two refusals are joined by ", and ", the system folder first and then the fallback.
        EXPECT_EQ(refusal, scratch.PathOf("others") + " may be written by other users, and " + own + c.why);
    }
}

// For each kind: an absolute variable is used and created with its missing parents at mode 0700, a
// relative one falls back to HOME plus belowHome, and a path that cannot be created gives nil.
TEST(SpecialFolderTest, PreferencesAndStateFollowTheirXDGVariableElseTheHomeFolderAndAreCreated) {
    const struct {
        const char* variable;
        const char* belowHome;
        // The getter is taken by pointer, so both kinds go through the same checks.
        fw::Ref<FolderItem> (*folder)();
    } kinds[] = {
        {"XDG_CONFIG_HOME", ".config", &SpecialFolder::Preferences},
        {"XDG_STATE_HOME", ".local/state", &SpecialFolder::State},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.variable);
        quillark::test::ScratchFolder scratch;
        {
            // "cfg/deeper" does not exist yet, so the getter has to create both levels.
            ScopedEnvironment variable(kind.variable, scratch.PathOf("cfg/deeper").c_str());
            auto folder = kind.folder();
            ASSERT_FALSE(folder.IsNil());
            EXPECT_EQ(folder->PosixPath(), scratch.PathOf("cfg/deeper"));
            EXPECT_TRUE(folder->Directory());
            struct stat info {};
            ASSERT_EQ(::stat(scratch.PathOf("cfg/deeper").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
        {
            // A relative path is ignored as if unset, so the folder comes from HOME.
            ScopedEnvironment variable(kind.variable, "not/absolute");
            ScopedEnvironment home("HOME", scratch.Path().c_str());
            EXPECT_EQ(kind.folder()->PosixPath(), scratch.PathOf(kind.belowHome));
        }
        {
            // Under a file nothing can be created: no folder rather than a wrong one.
            scratch.WriteFile("file", "");
            // The path runs through a regular file, so no folder can be created below it.
            ScopedEnvironment variable(kind.variable, scratch.PathOf("file/cfg").c_str());
            EXPECT_TRUE(kind.folder().IsNil());
        }
    }
}

TEST(SpecialFolderTest, ApplicationFolderIsTheExecutablesAndResourcesLieBesideIt) {
    auto application = SpecialFolder::ApplicationFolder();
    ASSERT_FALSE(application.IsNil());
    EXPECT_TRUE(application->Directory());
    auto resources = SpecialFolder::Resources();
    // A build may have no resources folder. Only when there is one must it sit directly in the
    // application folder.
    if (!resources.IsNil()) {
        EXPECT_EQ(resources->Parent()->PosixPath(), application->PosixPath());
    }
}

// SetForTests overrides one kind. A nullptr override makes Get give nil instead of the system's
// folder, and ResetForTests drops every override.
TEST(SpecialFolderTest, TestsCanReplaceAndResetEachFolder) {
    quillark::test::ScratchFolder scratch;
    // Recorded first, so the check after the reset shows the real folder came back.
    const std::string before = SpecialFolder::ApplicationFolder()->PosixPath();
    for (auto kind : {SpecialFolder::Kind::Temporary, SpecialFolder::Kind::Preferences,
                      SpecialFolder::Kind::ApplicationFolder, SpecialFolder::Kind::Resources,
                      SpecialFolder::Kind::State}) {
        SpecialFolder::SetForTests(kind, FolderItem::FromPosixPath(scratch.Path()));
        EXPECT_EQ(SpecialFolder::Get(kind)->PosixPath(), scratch.Path());
        SpecialFolder::SetForTests(kind, nullptr);
        EXPECT_TRUE(SpecialFolder::Get(kind).IsNil());
    }
    SpecialFolder::ResetForTests();
    EXPECT_EQ(SpecialFolder::ApplicationFolder()->PosixPath(), before);
    // Temporary was overridden to nil in the loop; after the reset it comes from the system again.
    EXPECT_FALSE(SpecialFolder::Temporary().IsNil());
}

}  // namespace
