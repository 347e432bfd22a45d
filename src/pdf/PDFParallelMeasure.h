// Measures many objects of one document at once, on the worker pool's threads beside the caller:
// the passes that go over every object (opening's page list, the writer's copy) spend most of
// their time finding where each object ends. Each item is measured by PDFObjectScanner::Measure
// over the same bytes the editor's own measure reads, so a settled item's extent is the one that
// measure finds. An item whose measure needs more than its own bytes (a stream length given by
// reference, a read that came up short, an object too large to hold) is left unsettled, for the
// caller's sequential code, which stays the authority. Nothing here touches the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFObjectScanner.h"

namespace quillark {

class PDFSource;

class PDFParallelMeasure {
public:
    struct Item {
        // In: the object, its row's generation, and the bytes its measure walks (none: the item
        // stays unsettled).
        int number = 0;
        int generation = 0;
        std::int64_t offset = 0;
        std::int64_t span = 0;
        // Out.
        PDFObjectScanner::Extent extent;
        bool settled = false;
        std::uint8_t mark = 0;  // what the inspection made of the text
    };
    // Looks at a settled item's text (without its added line end), with its extent already in
    // the item, on any of the threads: it may touch nothing but the item and read-only data, and
    // must not yield to the scheduler.
    using Inspect = std::function<void(Item& item, std::string_view text)>;

    // Fewer items than this are measured faster by the caller's own code than handed out.
    static constexpr std::size_t kWorthwhile = 256;
    // Whether `items` objects are worth measuring here rather than by the caller's sequential
    // code: enough of them, and a pool with threads beside the caller (without, this would only
    // read every object twice). Small documents never wait on threads.
    static bool Worthwhile(std::size_t items);

    // Measures every item, on the shared pool's threads and the caller's; returns when all are
    // done. Only the source's positioned reads (ReadShared) are used: nothing may write to it
    // meanwhile. Not to be called from a pool thread.
    static void Run(PDFSource& source, std::vector<Item>& items, const Inspect& inspect = {});
    // Run begun: the measure goes on while the caller does other work, and is done when the
    // pending batch is finished (which the caller must do before the items or the source go).
    static fw::WorkerPool::Pending Start(PDFSource& source, std::vector<Item>& items, Inspect inspect = {});
};

}  // namespace quillark
