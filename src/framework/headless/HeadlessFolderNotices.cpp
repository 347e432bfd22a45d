/*
 * Stands in for folder watching and for the question of whether a file is open for writing. The
 * constructor installs an opener and an asker that both share one State, and the destructor
 * uninstalls them. Each watch opened while available gets its own notice queue, registered in
 * State by weak pointer. Post copies a notice into every live queue, and TakeNotices empties a
 * watch's queue, so each watch sees each notice once.
 */
#include "framework/headless/HeadlessFolderNotices.h"

#include <algorithm>
#include <set>
#include <utility>

namespace fw {

// Shared by pointer with the installed lambdas, so the state they use lives as long as they do.
struct HeadlessFolderNotices::State {
    bool available = true;
    int opened = 0;
    bool writersKnown = true;
    std::set<std::string> heldForWriting;
    std::vector<std::weak_ptr<std::vector<FolderWatch::Notice>>> queues;  // one per watch open
};

namespace {

class ScriptedFolderWatch final : public FolderWatch {
public:
    ScriptedFolderWatch(bool active, std::shared_ptr<std::vector<Notice>> queue)
        : active_(active), queue_(std::move(queue)) {}
    bool Active() const override { return active_; }
    std::vector<Notice> TakeNotices() override { return std::exchange(*queue_, {}); }

private:
    bool active_;
    std::shared_ptr<std::vector<Notice>> queue_;
};

}  // namespace

HeadlessFolderNotices::HeadlessFolderNotices() : state_(std::make_shared<State>()) {
    FolderWatch::SetOpener([state = state_](const std::string&, bool) -> std::unique_ptr<FolderWatch> {
        // Every open is counted, even one made while unavailable.
        ++state->opened;
        auto queue = std::make_shared<std::vector<FolderWatch::Notice>>();
        // A watch opened while unavailable is inactive, and its queue is never registered, so
        // posts never reach it.
        if (state->available) state->queues.push_back(queue);
        return std::make_unique<ScriptedFolderWatch>(state->available, queue);
    });
    OpenForWriting::SetAsker([state = state_](const std::string& posixPath) {
        // When writers are unknown, the held set is ignored.
        if (!state->writersKnown) return OpenForWriting::Answer::CannotTell;
        // Paths match only as exact strings.
        return state->heldForWriting.count(posixPath) ? OpenForWriting::Answer::Yes : OpenForWriting::Answer::No;
    });
}

HeadlessFolderNotices::~HeadlessFolderNotices() {
    // Installing empty functions leaves no lambda holding this object's state.
    FolderWatch::SetOpener({});
    OpenForWriting::SetAsker({});
}

void HeadlessFolderNotices::SetHeldForWriting(const std::string& posixPath, bool held) {
    if (held) state_->heldForWriting.insert(posixPath);
    else state_->heldForWriting.erase(posixPath);
}

void HeadlessFolderNotices::SetWritersKnown(bool known) { state_->writersKnown = known; }

void HeadlessFolderNotices::SetAvailable(bool available) { state_->available = available; }

int HeadlessFolderNotices::OpenCount() const { return state_->opened; }

void HeadlessFolderNotices::Post(FolderWatch::NoticeKind kind, const std::string& posixPath) {
    // Queues of destroyed watches have expired and are pruned here, so the list does not grow with
    // every watch ever opened.
    std::erase_if(state_->queues, [](const auto& queue) { return queue.expired(); });
    for (const auto& weak : state_->queues)
        if (auto queue = weak.lock()) queue->push_back({kind, posixPath});
}

}  // namespace fw
