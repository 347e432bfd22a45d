// The system's notices about written files, as a test scripts them: while one of these lives,
// every folder watch opened gets its notices from here rather than from the system, so a test says
// that a file is being written, closed or gone, or that the system gives no notices at all (as a
// network mount), without depending on a real writer. So does the system's word on whether a
// writer still has a file open: no file is held unless the test says so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/files/FolderWatch.h"
#include "framework/files/OpenForWriting.h"

namespace fw {

class HeadlessFolderNotices {
public:
    HeadlessFolderNotices();   // installs itself as the opener of folder watches and the asker of writers
    ~HeadlessFolderNotices();  // the system's watches and answers again
    HeadlessFolderNotices(const HeadlessFolderNotices&) = delete;
    HeadlessFolderNotices& operator=(const HeadlessFolderNotices&) = delete;

    // False: the watches opened from now on are not active (the system gives no notices).
    void SetAvailable(bool available);
    // A notice for every watch open now, about the file at this POSIX path.
    void Post(FolderWatch::NoticeKind kind, const std::string& posixPath);
    // Whether a writer has the file at this POSIX path open.
    void SetHeldForWriting(const std::string& posixPath, bool held);
    // False: the system cannot tell whether a writer has a file open (as on a network mount).
    void SetWritersKnown(bool known);
    // How many watches were opened.
    int OpenCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace fw
