// The system's notices about written files, as a test scripts them: while one of these lives,
// every folder watch opened gets its notices from here rather than from the system, so a test says
// that a file is being written, closed or gone, or that the system gives no notices at all (as a
// network mount), without depending on a real writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/files/FolderWatch.h"

namespace fw {

class HeadlessFolderNotices {
public:
    HeadlessFolderNotices();   // installs itself as the opener of folder watches
    ~HeadlessFolderNotices();  // the system's watches again
    HeadlessFolderNotices(const HeadlessFolderNotices&) = delete;
    HeadlessFolderNotices& operator=(const HeadlessFolderNotices&) = delete;

    // False: the watches opened from now on are not active (the system gives no notices).
    void SetAvailable(bool available);
    // A notice for every watch open now, about the file at this POSIX path.
    void Post(FolderWatch::NoticeKind kind, const std::string& posixPath);
    // How many watches were opened.
    int OpenCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace fw
