// The store of edited objects' texts: what is put is found, however texts are replaced, whether
// they are kept in memory or spilled to the temporary file, and a spill that fails says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "pdf/PDFObjectStore.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"
#include "support/SpillSettings.h"

namespace quillark {
namespace {

using test::SpillSettings;

std::size_t FilesIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(ObjectStore, PiecesJoinedAndReplaced) {
    PDFObjectStore store;
    EXPECT_TRUE(store.empty());
    EXPECT_FALSE(store.Find(1).has_value());
    store.Put(7, {"7 0 obj", " ", "<< >>", "", "\rendobj\r"});
    EXPECT_EQ(store.Find(7), "7 0 obj << >>\rendobj\r");
    EXPECT_FALSE(store.Find(6).has_value());
    EXPECT_FALSE(store.Find(8).has_value());
    EXPECT_FALSE(store.Find(0).has_value());
    EXPECT_FALSE(store.Put(0, {"x"}));  // no object has number 0
    EXPECT_FALSE(store.Find(0).has_value());
    store.Put(7, {"short"});
    EXPECT_EQ(store.Find(7), "short");
    store.Put(7, {"a longer text than before"});
    EXPECT_EQ(store.Find(7), "a longer text than before");
    store.Put(3, {});
    EXPECT_EQ(store.Find(3), "");
    EXPECT_EQ(store.size(), 2u);  // 3 and 7
    // A piece may be the stored text itself, as a caller holding its view passes it back: in
    // place, before it, or grown past its room (a large text's own block given back).
    std::string_view held = *store.Find(7);
    store.Put(7, {held.substr(2), "!"});
    EXPECT_EQ(store.Find(7), "longer text than before!");
    held = *store.Find(7);
    store.Put(7, {"<", held, ">"});
    EXPECT_EQ(store.Find(7), "<longer text than before!>");
    const std::string large(PDFObjectStore::kLargeText + 10, 'x');
    store.Put(9, {large});
    held = *store.Find(9);
    store.Put(9, {held, held});
    EXPECT_TRUE(store.Find(9) == large + large);  // not printed: a quarter megabyte
    store.Clear();
    EXPECT_TRUE(store.empty());
    EXPECT_FALSE(store.Find(7).has_value());
}

// Texts of every size, replaced by shorter and longer ones many times over (which packs the
// store more than once), under numbers low and far apart, against a plain map.
// A huge number among few texts does not get a table reaching to it; filling the numbers below
// it later still finds every text.
TEST(ObjectStore, FarNumbersAmongDenseOnes) {
    PDFObjectStore store;
    store.Put(8388606, {"info"});
    store.Put(300503, {"added"});
    for (int n = 1; n <= 200000; ++n) store.Put(n, {std::to_string(n)});
    store.Put(300504, {"next"});
    store.Put(300503, {"added again"});
    EXPECT_EQ(store.Find(8388606), "info");
    EXPECT_EQ(store.Find(300503), "added again");
    EXPECT_EQ(store.Find(300504), "next");
    EXPECT_EQ(store.Find(123456), "123456");
    EXPECT_FALSE(store.Find(300502).has_value());
    EXPECT_FALSE(store.Find(8388607).has_value());
    EXPECT_EQ(store.size(), 200003u);
}

// Run with the usual budget, and with one so small that nearly every text is spilled.
class ObjectStoreBudget : public testing::TestWithParam<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(ObjectStore, ObjectStoreBudget, testing::Values(0, 64 * 1024));

TEST_P(ObjectStoreBudget, AgreesWithAMapThroughManyReplacements) {
    const SpillSettings spill(GetParam());
    PDFObjectStore store;
    std::map<int, std::string> model;
    std::mt19937 random(7);
    const std::size_t sizes[] = {0, 1, 150, 4000, PDFObjectStore::kLargeText, PDFObjectStore::kLargeText + 1, 700000};
    for (int step = 0; step < 3000; ++step) {
        // Mostly low numbers, now and then one far past them (kept apart from the table by number).
        const int far[] = {70000, 300503, 8388606};
        const int n = random() % 10 != 0 ? 1 + static_cast<int>(random() % 40) : far[random() % 3];
        const std::size_t size = sizes[random() % std::size(sizes)] + random() % 3;
        std::string text(size, static_cast<char>('a' + step % 26));
        if (!text.empty()) text.front() = static_cast<char>('0' + n % 10);
        ASSERT_TRUE(store.Put(n, {text}));
        model[n] = text;
        if (step % 97 == 0) {
            for (const auto& [number, expected] : model) ASSERT_EQ(store.Find(number), expected) << number;
        }
    }
    EXPECT_EQ(store.size(), model.size());
    for (const auto& [number, expected] : model) EXPECT_EQ(store.Find(number), expected) << number;
    EXPECT_FALSE(store.ReadFailed());
}

// Every page of a large document edited: the texts past the budget are read back in the order
// written (the writer's), in the reverse order, and passed back to Put as pieces, whether they
// are still in the write buffer or already in the file.
TEST(ObjectStore, SpilledTextsReadBackInAnyOrder) {
    const test::ScratchFolder folder;
    const SpillSettings spill(32 * 1024, folder.Path());
    PDFObjectStore store;
    auto textOf = [](int n) { return std::to_string(n) + " 0 obj\r<< /Type /Page /Rotate 90 >>\rendobj\r" + std::string(n % 300, 'p'); };
    constexpr int kTexts = 20000;  // about 3.5 MB
    for (int n = 1; n <= kTexts; ++n) ASSERT_TRUE(store.Put(n, {textOf(n)}));
    for (int n = 1; n <= kTexts; ++n) ASSERT_EQ(store.Find(n), textOf(n)) << n;
    for (int n = kTexts; n >= 1; n -= 7) ASSERT_EQ(store.Find(n), textOf(n)) << n;
    // No name is left in the folder: the file has none.
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
    // A view of a spilled text, in the file and in the buffer, given back: to itself and to another.
    for (const int n : {10, kTexts}) {
        const std::string_view held = *store.Find(n);
        ASSERT_TRUE(store.Put(n, {"<", held, ">"}));
        EXPECT_EQ(store.Find(n), "<" + textOf(n) + ">");
        const std::string_view again = *store.Find(n);
        ASSERT_TRUE(store.Put(kTexts + n, {again, "!"}));
        EXPECT_EQ(store.Find(kTexts + n), "<" + textOf(n) + ">!");
    }
    const std::string large(PDFObjectStore::kLargeText * 2, 'L');
    ASSERT_TRUE(store.Put(5, {large}));
    EXPECT_TRUE(store.Find(5) == large);
    EXPECT_EQ(store.Find(6), textOf(6));
    EXPECT_FALSE(store.ReadFailed());
    store.Clear();
    EXPECT_FALSE(store.Find(6).has_value());
    ASSERT_TRUE(store.Put(6, {"after"}));
    EXPECT_EQ(store.Find(6), "after");
}

// Texts written elsewhere into one buffer become objects' texts without a copy: kept with the
// buffer within the budget, spilled past it (the buffer then stays the caller's, to be filled
// again), replacing and replaced like any other text.
TEST_P(ObjectStoreBudget, AdoptedTextsAreFoundWhereverTheBufferWent) {
    const SpillSettings spill(GetParam());
    const bool spills = GetParam() != 0;
    PDFObjectStore store;
    ASSERT_TRUE(store.Put(1, {"one as put"}));
    ASSERT_TRUE(store.Put(2, {std::string(60 * 1024, 'b')}));  // past the small budget: spilled
    // A buffer as large as the small budget: the store cannot keep it under that one.
    constexpr std::size_t kCapacity = 64 * 1024;
    auto fill = [](std::unique_ptr<char[]>& bytes, std::string_view texts) {
        if (!bytes) bytes.reset(new char[kCapacity]);
        std::copy(texts.begin(), texts.end(), bytes.get());
    };
    std::unique_ptr<char[]> bytes;
    fill(bytes, "ONE|three|four");
    const auto first = store.Adopt(bytes, kCapacity, 14);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(bytes == nullptr, !spills);
    ASSERT_TRUE(store.PutAdopted(1, *first, 0, 3));
    ASSERT_TRUE(store.PutAdopted(3, *first, 4, 5));
    ASSERT_TRUE(store.PutAdopted(4, *first, 10, 4));
    EXPECT_FALSE(store.PutAdopted(5, *first, 10, 5));  // past the bytes adopted
    EXPECT_FALSE(store.PutAdopted(0, *first, 0, 1));
    // The same buffer again, when the store gave it back.
    fill(bytes, "FOUR|five");
    const auto second = store.Adopt(bytes, kCapacity, 9);
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(store.PutAdopted(4, *second, 0, 4));
    ASSERT_TRUE(store.PutAdopted(5, *second, 5, 4));
    ASSERT_TRUE(store.Put(3, {"three as put"}));
    EXPECT_EQ(store.Find(1), "ONE");
    EXPECT_EQ(store.Find(2), std::string(60 * 1024, 'b'));
    EXPECT_EQ(store.Find(3), "three as put");
    EXPECT_EQ(store.Find(4), "FOUR");
    EXPECT_EQ(store.Find(5), "five");
    EXPECT_EQ(store.size(), 5u);
    EXPECT_FALSE(store.ReadFailed());
}

// A spill file that cannot be made (its folder is gone) or written (the disk is full): the Put
// fails and keeps the earlier text; texts that were waiting in the write buffer when it failed
// read as failed, never as other bytes.
TEST(ObjectStore, AFailedSpillFailsThePut) {
    {
        const SpillSettings spill(16 * 1024, "/nonexistent-quillark-folder");
        PDFObjectStore store;
        int n = 1;
        while (n < 1000 && store.Put(n, {std::string(200, 'a')})) ++n;
        ASSERT_LT(n, 1000);
        EXPECT_FALSE(store.Find(n).has_value());
        EXPECT_FALSE(store.Put(1, {std::string(20000, 'b')}));  // too large for its room: must spill
        EXPECT_EQ(store.Find(1), std::string(200, 'a'));
        // Adopted texts past the budget are refused the same way, the buffer left to the caller.
        std::unique_ptr<char[]> bytes(new char[20000]());
        EXPECT_FALSE(store.Adopt(bytes, 20000, 20000).has_value());
        EXPECT_NE(bytes, nullptr);
        EXPECT_EQ(store.size(), static_cast<std::size_t>(n - 1));
        EXPECT_FALSE(store.ReadFailed());
    }
    {
        const test::ScratchFolder folder;
        const SpillSettings spill(16 * 1024, folder.Path());
        PDFObjectStore store;
        const test::FileSizeLimit full(600 * 1024);
        int n = 1;
        while (n < 100000 && store.Put(n, {std::string(200, 'c')})) ++n;
        ASSERT_LT(n, 100000);
        EXPECT_FALSE(store.Find(n).has_value());
        EXPECT_EQ(store.Find(1), std::string(200, 'c'));  // in memory
        EXPECT_FALSE(store.ReadFailed());
        // The last texts stored were in the buffer that could not be written.
        EXPECT_EQ(store.Find(n - 1), "");
        EXPECT_TRUE(store.ReadFailed());
        EXPECT_FALSE(store.Put(n, {std::string(20000, 'd')}));  // past the budget: must spill
    }
}

}  // namespace
}  // namespace quillark
