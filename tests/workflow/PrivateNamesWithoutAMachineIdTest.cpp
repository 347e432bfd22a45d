// A machine without a machine id (many containers have none): the program's private names say so
// with zeros, and are still its own. The owner text is asked for while the program starts (as a
// constant of this file is), before every constant of the names' own code may be ready. The child
// half runs in a mount namespace of its own, where the id files read empty.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/PrivateName.h"
#include "support/TestChild.h"

namespace quillark {
namespace {

constexpr const char* kChildVariable = "QUILLARK_NO_MACHINE_ID_CHILD";
constexpr int kCannotMount = 77;
const std::string kOwnerAtStart = fw::PrivateName::ThisProcess();

TEST(PrivateNamesWithoutAMachineIdChild, TheProgramKnowsItsOwnNames) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of the test below";
    const std::string& owner = fw::PrivateName::ThisProcess();
    EXPECT_EQ(owner, kOwnerAtStart);
    EXPECT_EQ(owner.substr(0, 33), std::string(32, '0') + ".") << owner;
    const auto parsed = fw::PrivateName::Parse(fw::PrivateName::For(fw::PrivateName::Kind::SetAside, "a.pdf"));
    ASSERT_TRUE(parsed.has_value()) << owner;
    EXPECT_EQ(parsed->owner, owner);
    EXPECT_EQ(parsed->ownName, "a.pdf");
    EXPECT_EQ(fw::PrivateName::OwnerOf(owner), fw::PrivateName::Owner::Running);
}

// The child's machine id files read empty: /dev/null over them, in a mount namespace of its own.
int WithoutMachineId() {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kCannotMount;
    for (const char* id : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (::access(id, F_OK) == 0 && ::mount("/dev/null", id, nullptr, MS_BIND, nullptr) != 0) return kCannotMount;
    }
    return 0;
}

TEST(PrivateNamesWithoutAMachineIdTest, TheProgramKnowsItsOwnNames) {
    const int code = test::RunTestChild("PrivateNamesWithoutAMachineIdChild.*", kChildVariable, WithoutMachineId);
    ASSERT_NE(code, -1) << "the child did not end by itself";
    if (code == kCannotMount) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(code, 0) << "the child's test failed (its output is above)";
}

}  // namespace
}  // namespace quillark
