// The table of offsets by number: narrow while every offset fits 32 bits, wide from the first
// that does not (a file past 4 GB, a negative entry of a damaged table), the same values either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pdf/PDFOffsetTable.h"

namespace quillark {
namespace {

TEST(OffsetTable, KeepsEveryValueAcrossWidening) {
    const std::vector<std::int64_t> values = {0, 17, 0xFFFFFFFFll, std::int64_t{1} << 32, -5, 9999999999, 3};
    PDFOffsetTable table(2);
    std::vector<std::int64_t> model(2, 0);
    for (const std::int64_t value : values) {
        table.resize(table.size() + 1);
        model.push_back(0);
        table.Set(table.size() - 1, value);
        model.back() = value;
        table.Set(1, value / 2);
        model[1] = value / 2;
        ASSERT_EQ(table.size(), model.size());
        for (std::size_t n = 0; n < model.size(); ++n) ASSERT_EQ(table[n], model[n]) << value << " at " << n;
    }
    table.resize(4);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table[3], 17);
    table.assign(3);
    EXPECT_EQ(table[2], 0);
    table.Set(2, 12);
    EXPECT_EQ(table[2], 12);
}

}  // namespace
}  // namespace quillark
