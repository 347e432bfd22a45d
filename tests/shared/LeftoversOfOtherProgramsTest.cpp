// Private names of programs that may still be at work elsewhere (another machine, another PID
// namespace, a process /proc does not show, an older form that does not say) are left to them:
// named once in the log with what to do by hand, never removed or put back. Only a program
// provably ended is put right.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "framework/files/PrivateName.h"
#include "shared/PrivateLeftovers.h"
#include "support/OtherFileSystem.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using fw::FileMover;
using fw::PrivateName;
using Owner = PrivateName::Owner;

// Collects every line PrivateLeftovers::Recover reports for one folder, in report order, with
// below set to false.
std::vector<std::string> Recover(const std::string& folder) {
    std::vector<std::string> lines;
    PrivateLeftovers::Recover(folder, /*below*/ false, [&](const fw::String& line) { lines.push_back(line); });
    return lines;
}

// This process's owner text with some of its fields replaced ("" keeps a field).
std::string OwnerLikeThis(const std::string& machine, const std::string& boot, const std::string& pidNamespace) {
    std::vector<std::string> fields;
    std::istringstream own(PrivateName::ThisProcess());
    // Splits this process's owner text at each "."; the code reads five fields and rebuilds the
    // text from them in the same order.
    for (std::string field; std::getline(own, field, '.');) fields.push_back(field);
    if (!machine.empty()) fields[0] = machine;
    if (!boot.empty()) fields[1] = boot;
    if (!pidNamespace.empty()) fields[2] = pidNamespace;
    return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3] + "." + fields[4];
}

// A fixed 32-character id in the same form as the owner fields, used where another machine's or
// another boot's id is needed.
const std::string kOtherId = "0123456789abcdef0123456789abcdef";
const std::string kZeros(32, '0');
const std::string kInitialPidNamespace = "4026531836";

TEST(LeftoversOfOtherProgramsTest, OnlyAnOwnerProvablyEndedIsPutRightTheOthersAreNamedOnce) {
    const struct {
        const char* why;
        std::string owner;
        Owner expected;
        // Each case gives an owner text and the Owner value OwnerOf must return for it. where is a
        // phrase both log lines must contain; nullptr means the leftovers are put right.
        const char* where;  // in the line that leaves the file alone
    } cases[] = {
        {"an earlier boot of this machine", OwnerLikeThis("", kOtherId, kInitialPidNamespace), Owner::Ended, nullptr},
        {"a container of another boot with this machine's id", OwnerLikeThis("", kOtherId, "4026532175"),
         Owner::InAContainerOfAnotherBoot, "in a container before this machine last started"},
        {"another machine", OwnerLikeThis(kOtherId, kOtherId, ""), Owner::OnAnotherMachine, "on another machine"},
        {"a machine without an id", OwnerLikeThis(kZeros, kOtherId, ""), Owner::OnAnotherMachine, "on another machine"},
        {"another PID namespace of this boot", OwnerLikeThis("", "", "4026530000"), Owner::InAnotherPidNamespace,
         "in another container (PID namespace) of this machine"},
        {"another machine's container with this machine's id", OwnerLikeThis(kZeros, "", "4026530000"),
         Owner::InAnotherPidNamespace, "in another container"},
        {"the older form", "9163ca91695f.1.1", Owner::OlderForm, "of an older version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Without a machine id here, another boot cannot be told to be this machine's.
        const bool needsThisMachinesId = c.expected == Owner::Ended || c.expected == Owner::InAContainerOfAnotherBoot;
        // Only the affected cases are skipped, with continue, so the rest still run.
        if (needsThisMachinesId && PrivateName::ThisProcess().starts_with(kZeros)) continue;
        EXPECT_EQ(PrivateName::OwnerOf(c.owner), c.expected) << c.owner;
        ScratchFolder in;
        // Two leftovers per owner: the set-aside input, sequence 1 with ".going", and a copy,
        // sequence 2 with ".coming", both under the ".quillark-<owner>-<n>-<name>" form.
        const std::string aside = ".quillark-" + c.owner + "-1-a.pdf.going";
        const std::string copy = ".quillark-" + c.owner + "-2-b.pdf.coming";
        in.WriteFile(aside, "set aside");
        in.WriteFile(copy, "cut cop");
        std::vector<std::string> lines = Recover(in.Path());
        std::sort(lines.begin(), lines.end());
        // One line per leftover. Sorting puts the line for a.pdf first, so the checks below can
        // index them.
        ASSERT_EQ(lines.size(), 2u);
        if (c.where == nullptr) {
            // For an ended owner, the set-aside input is renamed back to a.pdf and the copy is
            // removed.
            EXPECT_EQ(in.Listing(), "a.pdf");
            continue;
        }
        std::string listing = aside + " " + copy;
        // The expected listing is built in the same sorted, space-separated form as Listing()
        // returns.
        if (copy < aside) listing = copy + " " + aside;
        EXPECT_EQ(in.Listing(), listing);
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(c.where), std::string::npos) << line;
            EXPECT_NE(line.find("it is left alone"), std::string::npos) << line;
        }
        EXPECT_NE(lines[0].find("a.pdf: '" + aside + "' in " + in.Path()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("rename it to 'a.pdf' by hand."), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("delete it (the file it copied was not moved) by hand."), std::string::npos) << lines[1];
        // A second look at the same untouched leftovers reports nothing and removes nothing, so
        // each one is named in the log only once.
        EXPECT_TRUE(Recover(in.Path()).empty()) << "said again at the next look";
        EXPECT_EQ(in.Listing(), listing);
    }
}

// A program in a PID namespace of its own, held at a step of a file operation until it is told
// to go on or to end there. The first child makes the namespace; its child, the program, is the
// namespace's first process.
class HeldInAnotherNamespace {
public:
    // Data flows through two pipes. The first child unshares a PID namespace and forks the
    // program, which installs the step hook and runs the operation. The constructor waits for one
    // byte from the program: 'u' means the namespace was refused, 'h' means it is held at the
    // step.
    HeldInAnotherNamespace(FileMover::Step step, const std::function<int()>& operation) {
        // If a pipe cannot be made, child_ stays -1 and state_ stays 0. Held() is then false, and
        // Tell does nothing and returns -1.
        if (::pipe(toProgram_) != 0 || ::pipe(fromProgram_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            // Say('u') writes the byte and exits with code 4, so no program is forked.
            if (::unshare(CLONE_NEWPID) != 0) Say('u');
            const pid_t program = ::fork();
            if (program == 0) {
                // The statics are set in the program's own process after the fork, so
                // HoldAtTheStep, a plain function with no captures, can reach the step and the
                // pipes.
                heldAt = step;
                channel = this;
                FileMover::SetStepHookForTests(&HoldAtTheStep);
                ::_exit(operation() == 0 ? 0 : 1);
            }
            int status = 0;
            ::waitpid(program, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
        }
        char said = 0;
        if (::read(fromProgram_[0], &said, 1) == 1) state_ = said;
    }
    // Sends 'k' and reaps the child. After GoOn or EndThere, child_ is -1, so nothing more is
    // sent.
    ~HeldInAnotherNamespace() { Tell('k'); }

    bool NamespaceRefused() const { return state_ == 'u'; }
    bool Held() const { return state_ == 'h'; }
    // Lets it finish; whether its operation succeeded.
    bool GoOn() { return Tell('g') == 0; }
    // It ends at the step, as a kill ends it.
    void EndThere() { Tell('k'); }

private:
    static inline FileMover::Step heldAt{};
    static inline HeldInAnotherNamespace* channel = nullptr;

    // Runs at every step in the program but holds only at heldAt: it reports 'h', then blocks. Any
    // byte other than 'g', or a failed read, ends the program there with code 9, which the first
    // child passes on.
    static void HoldAtTheStep(FileMover::Step step) {
        if (step != heldAt) return;
        channel->Say('h');
        char told = 0;
        if (::read(channel->toProgram_[0], &told, 1) != 1 || told != 'g') ::_exit(9);
    }
    void Say(char what) {
        [[maybe_unused]] const auto written = ::write(fromProgram_[1], &what, 1);
        if (what == 'u') ::_exit(4);
    }
    // Writes one byte, then waits for the first child. GoOn is true only when the program exited
    // 0, which happens only when the operation returned 0.
    int Tell(char what) {
        if (child_ <= 0) return -1;
        [[maybe_unused]] const auto written = ::write(toProgram_[1], &what, 1);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int toProgram_[2] = {-1, -1}, fromProgram_[2] = {-1, -1};
    pid_t child_ = -1;
    char state_ = 0;
};

TEST(LeftoversOfOtherProgramsTest, AMoveHeldAtEachStepInAnotherPidNamespaceIsLeftToItAndEndsWell) {
    ScratchFolder probe;
    // /dev/shm must be another file system, so the move has to copy and passes the copy steps the
    // cases hold at.
    if (!OtherFileSystemAt(probe.Path(), "/dev/shm")) GTEST_SKIP() << "/dev/shm is not another writable file system here";
    const std::string bytes = PatternBytes(300000);
    const struct {
        const char* why;
        FileMover::Step step;
        bool endsThere;  // else it goes on after the look
    } cases[] = {
        {"copy made, goes on", FileMover::Step::CopyCreated, false},
        {"copy synced, goes on", FileMover::Step::CopySynced, false},
        {"input set aside, goes on", FileMover::Step::SetAside, false},
        {"copy made, ends there", FileMover::Step::CopyCreated, true},
        {"input set aside, ends there", FileMover::Step::SetAside, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchFolder in, there("/dev/shm");
        in.WriteFile("a.pdf", bytes);
        // The input's identity is taken before the move, and MoveIfSame is given it as the file it
        // may move.
        const auto expected = fw::FolderItem(in.PathOf("a.pdf")).Identity();
        ASSERT_TRUE(expected);
        HeldInAnotherNamespace program(c.step, [&] { return FileMover::MoveIfSame(in.PathOf("a.pdf"), there.PathOf("a.pdf"), *expected); });
        if (program.NamespaceRefused()) GTEST_SKIP() << "this system makes no PID namespace for this user";
        ASSERT_TRUE(program.Held());
        if (c.endsThere) program.EndThere();
        // Both listings are saved so the test can show that the look changes nothing in either
        // folder.
        const std::string inBefore = in.Listing(), thereBefore = there.Listing();
        std::vector<std::string> lines = Recover(in.Path());
        for (const std::string& line : Recover(there.Path())) lines.push_back(line);
        // At each held step, the two folders together hold exactly one leftover, and it is
        // reported as belonging to another PID namespace.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("a.pdf: '.quillark-", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("in another container (PID namespace) of this machine"), std::string::npos) << lines[0];
        EXPECT_EQ(in.Listing(), inBefore);
        EXPECT_EQ(there.Listing(), thereBefore);
        if (c.endsThere) continue;
        EXPECT_TRUE(program.GoOn());
        // After the look, the held program still completes the move: the input is gone and the
        // destination holds every byte.
        EXPECT_EQ(in.Listing(), "");
        EXPECT_EQ(there.Listing(), "a.pdf");
        EXPECT_EQ(there.ReadFile("a.pdf"), bytes);
    }
}

// In a namespace of its own whose /proc is still the parent's: the ids /proc shows are others'.
TEST(LeftoversOfOtherProgramsTest, AProcessThatProcDoesNotShowIsNotJudgedEnded) {
    int fromChild[2];
    ASSERT_EQ(::pipe(fromChild), 0);
    // The child unshares a PID namespace but keeps the parent's /proc. In the new namespace, the
    // first process forks a second, which sends its owner text and waits. The first judges that
    // owner with OwnerOf while the second still runs, tells it to go on, reaps it, and exits with
    // the Owner value.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char result = 'u';
        if (::unshare(CLONE_NEWPID) == 0) {
            int fromSibling[2], toSibling[2];
            if (::pipe(fromSibling) != 0 || ::pipe(toSibling) != 0) ::_exit(2);
            const pid_t first = ::fork();
            if (first == 0) {
                // The namespace's first process judges its child, the second, which still runs.
                const pid_t second = ::fork();
                if (second == 0) {
                    const std::string owner = PrivateName::ThisProcess();
                    [[maybe_unused]] const auto written = ::write(fromSibling[1], owner.data(), owner.size());
                    char go = 0;
                    [[maybe_unused]] const auto got = ::read(toSibling[0], &go, 1);
                    ::_exit(0);
                }
                char owner[256] = {};
                const ssize_t got = ::read(fromSibling[0], owner, sizeof owner - 1);
                // If no owner text arrives, Running is reported.
                const Owner state = got > 0 ? PrivateName::OwnerOf(std::string(owner, static_cast<std::size_t>(got)))
                                            : Owner::Running;
                [[maybe_unused]] const auto written = ::write(toSibling[1], "g", 1);
                ::waitpid(second, nullptr, 0);
                ::_exit(static_cast<int>(state));
            }
            int status = 0;
            ::waitpid(first, &status, 0);
            // The first process's exit status is passed up as '0' plus the status, or 'x' if it
            // did not exit normally; 'u' remains if unshare failed.
            result = WIFEXITED(status) ? static_cast<char>('0' + WEXITSTATUS(status)) : 'x';
        }
        [[maybe_unused]] const auto written = ::write(fromChild[1], &result, 1);
        ::_exit(0);
    }
    ::close(fromChild[1]);
    // The parent has closed its write end, so if the child dies without writing, this read returns
    // 0 and fails the assert instead of blocking.
    char result = 0;
    ASSERT_EQ(::read(fromChild[0], &result, 1), 1);
    ::close(fromChild[0]);
    ::waitpid(child, nullptr, 0);
    if (result == 'u') GTEST_SKIP() << "this system makes no PID namespace for this user";
    EXPECT_EQ(result, '0' + static_cast<int>(Owner::NotShown));
}

}  // namespace
}  // namespace quillark::test
