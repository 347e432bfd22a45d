// The workers' buffer of edited texts goes whole to the object store, and on to its spill file:
// every byte of it that the store takes must have been written, whatever room the pages left.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "jobs/PageWorker.h"

namespace quillark::test {
namespace {

// Bytes the buffer holds before the workers run; no page's text has one.
constexpr char kUnwritten = '\x7F';

TEST(PageWorker, EveryByteOfTheEditedTextsTheStoreTakesIsWritten) {
    const fw::String none;
    const std::array<fw::String, 21> boxes{};
    const DollarValues values{0, 1, 40, none, none, none, none, none, boxes, 0, false};
    const std::set<fw::String> logged;
    // The pages' parent holds none of the boxes they lack.
    const std::unordered_map<int, PageWorker::ParentBoxes> inherited{{2, {"", "", "", "", ""}}};
    const struct Case {
        const char* name;
        std::size_t capacity;  // of the buffer; 0: room for every page
        std::size_t grain;     // pages a worker takes at a time
    } cases[] = {
        {"room for every page, one worker", 0, 40},
        {"room for every page, workers of a few pages each", 0, 3},
        {"room for some workers' pages only", 1500, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PageWorker::Page> pages(40);
        std::size_t room = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i].position = static_cast<int>(i);
            // Every third page is left to the job (no text); the others differ in length.
            if (i % 3 != 2) {
                pages[i].text = std::to_string(10 + i) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                std::string(i % 5 + 1, '6') + " 792] >>\nendobj\n";
            }
            room += pages[i].text.size() + PageWorker::kEditedRoom;
        }
        const std::size_t capacity = c.capacity == 0 ? room : c.capacity;
        auto edited = std::make_unique<char[]>(capacity);
        std::fill_n(edited.get(), capacity, kUnwritten);
        std::atomic<std::size_t> used{0};
        PageWorker::Snapshot snapshot{{}, &values, false, &logged, "", &inherited, nullptr, 0, nullptr,
                                      edited.get(), capacity, &used};
        snapshot.settings.boxes[1] = "0 0 1 1";
        snapshot.settings.rotation = "90";
        snapshot.settings.transitionIndex = PageSettings::kTransitionDontChange;
        for (std::size_t begin = 0; begin < pages.size(); begin += c.grain) {
            const std::size_t count = std::min(c.grain, pages.size() - begin);
            PageWorker::PrepareAll(snapshot, std::span(pages).subspan(begin, count), PageWorker::Texts::Held);
        }

        // What the store takes (as the job hands it over) holds no byte the workers left unwritten.
        const std::string_view taken(edited.get(), std::min(used.load(), capacity));
        EXPECT_EQ(taken.find(kUnwritten), std::string_view::npos)
            << "an unwritten byte at " << taken.find(kUnwritten) << " of " << taken.size();
        // And each page kept there is its edited text, whole.
        std::size_t kept = 0;
        for (const PageWorker::Page& page : pages) {
            if (page.editedLength == 0) continue;
            ++kept;
            const std::string_view text = taken.substr(page.editedAt, page.editedLength);
            EXPECT_NE(text.find("/CropBox  [ 0 0 1 1 ]"), std::string_view::npos) << text;
            EXPECT_NE(text.find("/Rotate 90 >>"), std::string_view::npos) << text;
            EXPECT_EQ(text.substr(text.size() - 8), "endobj\n\r") << text;
        }
        EXPECT_GT(kept, 0u);
    }
}

}  // namespace
}  // namespace quillark::test
