#include "pdf/PDFParallelMeasure.h"

#include <algorithm>

#include "framework/runtime/WorkerPool.h"
#include "framework/text/Text.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// Items a thread takes at a time: enough that its scanner reads ahead over many objects in one
// read, few enough that the threads share the work evenly.
constexpr std::size_t kGrain = 128;

void MeasureRange(PDFSource& source, std::vector<PDFParallelMeasure::Item>& items, std::size_t begin,
                  std::size_t end, const PDFParallelMeasure::Inspect& inspect) {
    const PDFWorkerScope quiet;  // whatever thread this is, the engine's code must not yield here
    bool fetched = false;
    // Positioned reads only (PDFSource::ReadShared), which several threads may make at once.
    PDFObjectScanner scanner(
        source,
        [&fetched](int) {
            fetched = true;  // another object's text: the editor's read decides, not this one
            return fw::String();
        },
        PDFObjectScanner::Reads::Shared);
    // The range's objects mostly follow one another in the file: its scanner reads ahead over
    // their bytes and no further, so that the threads together read each byte about once.
    std::int64_t rangeEnd = 0;
    for (std::size_t i = begin; i < end; ++i)
        if (items[i].span > 0) rangeEnd = std::max(rangeEnd, items[i].offset + items[i].span);
    scanner.LimitReadAhead(rangeEnd);
    fw::String storage;
    for (std::size_t i = begin; i < end; ++i) {
        PDFParallelMeasure::Item& item = items[i];
        item.settled = false;
        if (item.number <= 0 || item.span <= 0) continue;
        fetched = false;
        const PDFObjectScanner::Extent extent = scanner.Measure(item.offset, item.span, item.number, item.generation);
        if (fetched || scanner.Undecided() || extent.length <= 0 || extent.damaged) continue;
        item.extent = extent;  // the inspection may read it
        if (inspect) {
            std::string_view text;
            if (const auto held = scanner.Held(extent.length)) {
                text = *held;
            } else {
                storage.resize(static_cast<std::size_t>(extent.length));
                if (source.ReadShared(item.offset, storage.data(), extent.length) != extent.length) continue;
                text = storage;
            }
            inspect(item, text);
        }
        item.settled = true;
    }
}

}  // namespace

bool PDFParallelMeasure::Worthwhile(std::size_t items) {
    return items >= kWorthwhile && fw::WorkerPool::Shared().Helpers() > 0;
}

void PDFParallelMeasure::Run(PDFSource& source, std::vector<Item>& items, const Inspect& inspect) {
    fw::WorkerPool::Shared().ForRanges(items.size(), kGrain, [&](std::size_t begin, std::size_t end) {
        MeasureRange(source, items, begin, end, inspect);
    });
}

fw::WorkerPool::Pending PDFParallelMeasure::Start(PDFSource& source, std::vector<Item>& items, Inspect inspect) {
    return fw::WorkerPool::Shared().Start(items.size(), kGrain,
                                          [&source, &items, inspect = std::move(inspect)](std::size_t begin, std::size_t end) {
                                              MeasureRange(source, items, begin, end, inspect);
                                          });
}

}  // namespace quillark
