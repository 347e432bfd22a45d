// The store of edited objects' texts: what is put is found, however texts are replaced.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "pdf/PDFObjectStore.h"

namespace quillark {
namespace {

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

TEST(ObjectStore, AgreesWithAMapThroughManyReplacements) {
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
        store.Put(n, {text});
        model[n] = text;
        if (step % 97 == 0) {
            for (const auto& [number, expected] : model) ASSERT_EQ(store.Find(number), expected) << number;
        }
    }
    EXPECT_EQ(store.size(), model.size());
    for (const auto& [number, expected] : model) EXPECT_EQ(store.Find(number), expected) << number;
}

}  // namespace
}  // namespace quillark
