/*
 * Gathers the texts of edited objects from the store into one buffer, then checks each one in
 * parallel and reports the first with a problem. Take must run first, because ReadBack reads the
 * objects and bytes that Take filled, and end_ tells where the next run begins.
 */
#include "pdf/PDFEditedRun.h"

#include <algorithm>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFObjectStore.h"
#include "pdf/PDFReadBack.h"
#include "pdf/PDFWorkerScope.h"
#include "pdf/PDFWriter.h"

namespace quillark {
namespace {

// Texts of a few hundred bytes each: ranges worth a thread's while.
constexpr std::size_t kGrain = 64;

}  // namespace

bool PDFEditedRun::Take(const PDFObjectStore& store, const std::vector<bool>& edited, int first, int last,
                        const std::vector<bool>& passOver) {
    bytes_.clear();
    objects_.clear();
    const auto end = std::min(static_cast<std::size_t>(last) + 1, edited.size());
    auto at = static_cast<std::size_t>(first);
    // The cap is checked before each object is taken, so a run may pass kRunBytes by its last
    // text.
    for (; at < end && bytes_.size() < kRunBytes; ++at) {
        if (!edited[at] || (at < passOver.size() && passOver[at])) continue;
        const int n = static_cast<int>(at);
        const auto text = store.Find(n);
        if (store.ReadFailed()) return false;
        if (!text || text->empty()) continue;
        objects_.push_back(Object{n, bytes_.size(), text->size(), {}});
        bytes_.append(*text);
    }
    // When the cap stops the loop early, at is the next unread index. For example, with first 0
    // and last 9, if the cap is reached after index 3, end_ is 4.
    end_ = at < end ? static_cast<int>(at) : last + 1;
    return true;
}

const PDFEditedRun::Object* PDFEditedRun::ReadBack() {
    fw::WorkerPool::Shared().ForRanges(objects_.size(), kGrain, [&](std::size_t begin, std::size_t end) {
        PDFWorkerScope scope;
        for (std::size_t i = begin; i < end; ++i) {
            Object& object = objects_[i];
            const std::string_view text = TextOf(object);
            object.problem = PDFReadBack::ObjectProblem(text, object.number, PDFWriter::HeaderGeneration(text));
        }
    });
    // This scan runs after every worker has finished, so the answer is the earliest problem object
    // in text order, whichever thread found it.
    for (const Object& object : objects_)
        if (!object.problem.empty()) return &object;
    return nullptr;
}

}  // namespace quillark
