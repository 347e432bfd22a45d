#include "workflow/WatchReadiness.h"

#include <iterator>

#include "framework/files/OpenForWriting.h"

namespace quillark {

void WatchReadiness::Start(const std::string& folderPosixPath, bool subfolders) {
    watch_.reset();  // the old watch's notices are no longer read
    ForgetNotices();
    watch_ = fw::FolderWatch::Open(folderPosixPath, subfolders);
}

void WatchReadiness::Stop() {
    watch_.reset();
    files_.clear();
}

void WatchReadiness::ForgetNotices() {
    for (auto& [path, file] : files_)
        if (file.heard != Heard::Nothing) file = File{};  // judged by time from its next sighting
}

void WatchReadiness::TakeNotices() {
    if (!watch_) return;
    // What was seen of the file before the notice no longer counts.
    const auto heardOnly = [](Heard heard) {
        File file;
        file.heard = heard;
        return file;
    };
    for (const fw::FolderWatch::Notice& notice : watch_->TakeNotices()) {
        switch (notice.kind) {
            case fw::FolderWatch::NoticeKind::Writing: files_[notice.posixPath] = heardOnly(Heard::Writing); break;
            case fw::FolderWatch::NoticeKind::Closed: files_[notice.posixPath] = heardOnly(Heard::Closed); break;
            case fw::FolderWatch::NoticeKind::Gone: files_.erase(notice.posixPath); break;
            case fw::FolderWatch::NoticeKind::Overflow: ForgetNotices(); break;
        }
    }
}

bool WatchReadiness::IsReady(const std::string& posixPath, const std::string& stamp, std::int64_t now) {
    File& file = files_[posixPath];
    const bool changed = file.stamp != stamp;
    if (changed) {
        // A change no notice told of (a writer the system does not report) is judged by time,
        // also for a file closed before.
        if (file.heard == Heard::Closed && !file.stamp.empty()) file.heard = Heard::Nothing;
        file.sinceMicroseconds = now;
        file.stamp = stamp;
    }
    if (stamp.empty()) return false;
    // Closed, or written last with no close after it (truncated by path, its time set after its
    // close, written through a mapping) or never heard of, and since then standing still.
    const bool whole = file.heard == Heard::Closed || (!changed && now - file.sinceMicroseconds >= kSettleMicroseconds);
    const bool heldBack = whole && HeldForWriting(posixPath);
    if (whole && !heldBack) {
        file.waitingSinceMicroseconds.reset();
        file.heldLong = false;
        file.heldBackNamed = false;
        return true;
    }
    if (!file.waitingSinceMicroseconds) file.waitingSinceMicroseconds = now;
    // A file still changing is asked about its writer only once it has waited a minute: the
    // question costs a look at the system for each file at each poll.
    file.heldLong =
        now - *file.waitingSinceMicroseconds >= kLongHeldMicroseconds && (whole || HeldForWriting(posixPath));
    return false;
}

bool WatchReadiness::StillReady(const std::string& posixPath, const std::string& stamp) const {
    const auto file = files_.find(posixPath);
    return file != files_.end() && !stamp.empty() && file->second.stamp == stamp && !HeldForWriting(posixPath);
}

bool WatchReadiness::HeldForWriting(const std::string& posixPath) {
    // Where the system cannot tell, the file is judged by time alone.
    return fw::OpenForWriting::Ask(posixPath) == fw::OpenForWriting::Answer::Yes;
}

std::vector<std::string> WatchReadiness::TakeLongHeld(std::int64_t now) {
    std::vector<std::string> named;
    for (auto& [path, file] : files_) {
        if (!file.heldLong || file.heldBackNamed || now - *file.waitingSinceMicroseconds < kLongHeldMicroseconds)
            continue;
        file.heldBackNamed = true;
        named.push_back(path);
    }
    return named;
}

void WatchReadiness::KeepOnly(const std::set<std::string>& posixPaths) {
    for (auto file = files_.begin(); file != files_.end();)
        file = posixPaths.count(file->first) ? std::next(file) : files_.erase(file);
}

}  // namespace quillark
