// Whether a writer still has a file open, asked of the system on real files: each kind of writer
// is seen while it holds the file and no longer once it lets go. The writers hold the file before
// the question is asked and are told when to let go, so nothing waits on the clock.
#include "framework/files/OpenForWriting.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/InotifyFolderWatch.h"
#include "support/OtherProcessHold.h"
#include "support/ScratchFolder.h"

namespace fw {
namespace {

using Answer = OpenForWriting::Answer;

std::string Describe(Answer answer) {
    return answer == Answer::No ? "no" : answer == Answer::Yes ? "yes" : "cannot tell";
}

// A writing mapping whose descriptor is closed at once: only the mapping keeps the file written.
class WritableMapping {
public:
    explicit WritableMapping(const std::string& posixPath) {
        const int fd = ::open(posixPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        void* at = ::mmap(nullptr, kLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (at != MAP_FAILED) at_ = at;
    }
    ~WritableMapping() {
        if (at_) ::munmap(at_, kLength);
    }
    WritableMapping(const WritableMapping&) = delete;
    WritableMapping& operator=(const WritableMapping&) = delete;
    bool Mapped() const { return at_ != nullptr; }

private:
    static constexpr std::size_t kLength = 4;
    void* at_ = nullptr;
};

// One writer of any kind, held from construction until destruction.
struct Holder {
    virtual ~Holder() = default;
    virtual bool Holds() const = 0;
};
template <typename Writer>
struct HolderOf final : Holder {
    template <typename... Arguments>
    explicit HolderOf(Arguments&&... arguments) : writer(std::forward<Arguments>(arguments)...) {}
    bool Holds() const override { return HoldsOf(writer); }
    static bool HoldsOf(const std::ofstream& stream) { return stream.is_open() && stream.good(); }
    static bool HoldsOf(const std::ifstream& stream) { return stream.is_open(); }
    static bool HoldsOf(const quillark::test::OtherProcessHold& other) { return other.Holds(); }
    static bool HoldsOf(const WritableMapping& mapping) { return mapping.Mapped(); }
    Writer writer;
};

class OpenForWritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.WriteFile("leases", "x");
        if (OpenForWriting::Ask(scratch.PathOf("leases")) == Answer::CannotTell)
            GTEST_SKIP() << "no leases on the file system of " << scratch.Path();
    }
    quillark::test::ScratchFolder scratch;
};

TEST_F(OpenForWritingTest, AWriterIsSeenWhileItHoldsTheFileAndNotOnceItLetsGo) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<Holder>(const std::string&)> hold;
        Answer whileHeld;
    } cases[] = {
        {"this process's stream, written and not closed",
         [](const std::string& path) {
             auto holder = std::make_unique<HolderOf<std::ofstream>>(path, std::ios::binary | std::ios::app);
             holder->writer << "more" << std::flush;
             return holder;
         },
         Answer::Yes},
        {"another process, open for writing",
         [](const std::string& path) {
             return std::make_unique<HolderOf<quillark::test::OtherProcessHold>>(
                 path, quillark::test::OtherProcessHold::Hold::OpenForWriting);
         }, Answer::Yes},
        {"a writable mapping whose descriptor is closed",
         [](const std::string& path) { return std::make_unique<HolderOf<WritableMapping>>(path); }, Answer::Yes},
        {"a reader", [](const std::string& path) { return std::make_unique<HolderOf<std::ifstream>>(path); },
         Answer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.WriteFile("a.pdf", "%PDF-1.4\n");
        const std::string path = scratch.PathOf("a.pdf");
        ASSERT_EQ(Describe(OpenForWriting::Ask(path)), Describe(Answer::No)) << "closed after writing";
        {
            const auto holder = c.hold(path);
            ASSERT_TRUE(holder->Holds());
            EXPECT_EQ(Describe(OpenForWriting::Ask(path)), Describe(c.whileHeld));
        }
        EXPECT_EQ(Describe(OpenForWriting::Ask(path)), Describe(Answer::No)) << "once let go";
    }
}

TEST_F(OpenForWritingTest, TheQuestionLooksUnwrittenAndWhatCannotBeLeasedCannotBeTold) {
    std::filesystem::create_directories(scratch.PathOf("w"));
    scratch.WriteFile("w/a.pdf", "%PDF-1.4\n");
    InotifyFolderWatch watch(scratch.PathOf("w"), /*subfolders*/ false);
    ASSERT_TRUE(watch.Active());
    EXPECT_EQ(Describe(OpenForWriting::Ask(scratch.PathOf("w/a.pdf"))), Describe(Answer::No));
    EXPECT_TRUE(watch.TakeNotices().empty()) << "asking made the file look written";
    EXPECT_EQ(scratch.ReadFile("w/a.pdf"), "%PDF-1.4\n");

    // A writer that opens the file in the moment the question holds its lease makes the system
    // signal the asker; that signal must not end the program.
    std::raise(SIGIO);

    EXPECT_EQ(Describe(OpenForWriting::Ask(scratch.PathOf("w/gone.pdf"))), Describe(Answer::CannotTell));
    EXPECT_EQ(Describe(OpenForWriting::Ask(scratch.PathOf("w"))), Describe(Answer::CannotTell)) << "no plain file";
}

// Where a lease knows only of this machine's writers, or a client refuses one for reasons of its
// own, no lease is asked for: the answer is unknown whatever a lease would say.
TEST_F(OpenForWritingTest, NoLeaseIsAskedForOnAFileSystemWhoseLeasesDoNotSeeEveryWriter) {
    using Type = OpenForWriting::FileSystemType;
    const struct {
        const char* name;
        std::optional<Type> type;
        Answer whileHeld;
    } cases[] = {
        {"ext4", Type{0xEF53}, Answer::Yes},
        {"a type that cannot be read", std::nullopt, Answer::Yes},
        {"NFS", Type{0x6969}, Answer::CannotTell},
        {"CIFS", Type{0xFF534D42}, Answer::CannotTell},
        {"FUSE", Type{0x65735546}, Answer::CannotTell},
    };
    struct TypeSaid {
        ~TypeSaid() { OpenForWriting::SetTypeReader({}); }
    } typeSaid;
    scratch.WriteFile("a.pdf", "%PDF-1.4\n");
    const std::string path = scratch.PathOf("a.pdf");
    const quillark::test::OtherProcessHold writer(path, quillark::test::OtherProcessHold::Hold::OpenForWriting);
    ASSERT_TRUE(writer.Holds());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string asked;
        OpenForWriting::SetTypeReader([&asked, type = c.type](const std::string& posixPath) {
            asked = posixPath;
            return type;
        });
        EXPECT_EQ(Describe(OpenForWriting::Ask(path)), Describe(c.whileHeld));
        EXPECT_EQ(asked, path);
    }
}

TEST(FileSystemTypesTest, LeasesSeeEveryWriterOnlyWhereNoOtherMachineOrServerWrites) {
    const struct {
        const char* name;
        OpenForWriting::FileSystemType type;
        bool seesEveryWriter;
    } cases[] = {
        {"ext2/3/4", 0xEF53, true},       {"XFS", 0x58465342, true},       {"Btrfs", 0x9123683E, true},
        {"tmpfs", 0x01021994, true},      {"overlay", 0x794C7630, true},   {"NFS", 0x6969, false},
        {"SMB", 0x517B, false},           {"CIFS", 0xFF534D42, false},     {"SMB2", 0xFE534D42, false},
        {"FUSE", 0x65735546, false},      {"Ceph", 0x00C36400, false},     {"9P", 0x01021997, false},
        {"Coda", 0x73757245, false},      {"AFS", 0x5346414F, false},      {"kAFS", 0x6B414653, false},
        {"GFS2", 0x01161970, false},      {"OCFS2", 0x7461636F, false},    {"Lustre", 0x0BD00BD0, false},
        {"VirtualBox", 0x786F4256, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenForWriting::LeasesSeeEveryWriter(c.type), c.seesEveryWriter) << c.name;
}

}  // namespace
}  // namespace fw
