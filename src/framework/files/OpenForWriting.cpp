// The question put to Linux as a read lease, placed and let go at once: the system refuses it
// (EAGAIN) while any process has the file open for writing, a writable shared mapping included.
// Other refusals (EACCES: neither ours nor CAP_LEASE; EINVAL, ENOLCK: no leases on this file
// system) leave the answer unknown, as does every file of a file system whose leases do not see
// every writer.
#include "framework/files/OpenForWriting.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

namespace fw {

namespace {

OpenForWriting::Asker& InstalledAsker() {
    static OpenForWriting::Asker asker;
    return asker;
}

OpenForWriting::TypeReader& InstalledTypeReader() {
    static OpenForWriting::TypeReader reader;
    return reader;
}

std::optional<OpenForWriting::FileSystemType> TypeOf(const std::string& posixPath) {
    if (const OpenForWriting::TypeReader& reader = InstalledTypeReader()) return reader(posixPath);
    struct statfs info {};
    int result = 0;
    do {
        result = ::statfs(posixPath.c_str(), &info);
    } while (result != 0 && errno == EINTR);
    // Every type is a 32-bit number; f_type is signed where long is 32 bits.
    if (result != 0) return std::nullopt;
    return static_cast<OpenForWriting::FileSystemType>(info.f_type);
}

// A writer that opens the file in the moment the lease is held breaks it, and the system tells
// the lease's holder with SIGIO, which would end the program. The lease is let go at once in any
// case, so the signal says nothing the program needs: it is ignored, unless someone handles it.
void IgnoreLeaseBreakSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
    });
}

OpenForWriting::Answer AskTheSystem(const std::string& posixPath) {
    // Not even opened there: a lease refused says nothing, and one granted knows only this machine.
    if (const auto type = TypeOf(posixPath); type && !OpenForWriting::LeasesSeeEveryWriter(*type))
        return OpenForWriting::Answer::CannotTell;
    IgnoreLeaseBreakSignal();
    int descriptor = -1;
    // Non-blocking: a file under another's write lease (a file server's) answers at once, and a
    // pipe put in the file's place cannot hold the caller at the open.
    do {
        descriptor = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // Someone holds a write lease: it has the file to itself, and may be writing.
        return errno == EWOULDBLOCK ? OpenForWriting::Answer::Yes : OpenForWriting::Answer::CannotTell;
    }
    OpenForWriting::Answer answer = OpenForWriting::Answer::CannotTell;
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        answer = OpenForWriting::Answer::No;
    } else if (errno == EAGAIN) {
        answer = OpenForWriting::Answer::Yes;
    }
    ::close(descriptor);
    return answer;
}

}  // namespace

OpenForWriting::Answer OpenForWriting::Ask(const std::string& posixPath) {
    if (const Asker& asker = InstalledAsker()) return asker(posixPath);
    return AskTheSystem(posixPath);
}

void OpenForWriting::SetAsker(Asker asker) { InstalledAsker() = std::move(asker); }

bool OpenForWriting::LeasesSeeEveryWriter(FileSystemType type) {
    // The kinds whose files others may write unseen from here: over the network, or through the
    // process that serves a FUSE folder (sshfs, rclone, virtiofs, GlusterFS and the like).
    static constexpr FileSystemType kWrittenUnseen[] = {
        0x6969,      // NFS
        0x517B,      // SMB (the old client)
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2 and later
        0x65735546,  // FUSE
        0x00C36400,  // Ceph
        0x01021997,  // 9P
        0x73757245,  // Coda
        0x5346414F,  // AFS (OpenAFS)
        0x6B414653,  // AFS (the kernel's)
        0x564C,      // NCP
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
        0x0BD00BD0,  // Lustre
        0x20030528,  // OrangeFS
        0x47504653,  // GPFS
        0x786F4256,  // VirtualBox shared folders
    };
    for (const FileSystemType unseen : kWrittenUnseen)
        if (type == unseen) return false;
    return true;
}

void OpenForWriting::SetTypeReader(TypeReader reader) { InstalledTypeReader() = std::move(reader); }

}  // namespace fw
