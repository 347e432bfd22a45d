// Random: reproducible for a seed, bounds included, no value out of range or favoured.
#include "framework/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace fw {
namespace {

TEST(Random, SameSeedSameNumbers) {
    Random a(417);
    Random b(0);
    b.SetSeed(417);
    // Each of the 100 draws is compared by index, so a failure reports the first draw where the
    // constructor-seeded generator and the SetSeed-seeded one part ways.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.InRange(0, 65535), b.InRange(0, 65535)) << "draw " << i;
    // Reseeding after 100 draws must put the generator back at its first value, the same one a
    // fresh Random(417) gives.
    a.SetSeed(417);
    Random c(417);
    EXPECT_EQ(a.Number(), c.Number()) << "SetSeed restarts the sequence";
}

TEST(Random, DifferentSeedsDiffer) {
    Random a(1);
    Random b(2);
    std::vector<int> first, second;
    for (int i = 0; i < 8; ++i) {
        first.push_back(a.InRange(0, 65535));
        second.push_back(b.InRange(0, 65535));
    }
    // With eight draws from 65536 values each, two seeds agreeing on all eight by chance is
    // vanishingly unlikely, so equal vectors mean the seed had no effect.
    EXPECT_NE(first, second);
}

TEST(Random, InRangeIncludesBothBoundsAndNothingElse) {
    Random r(7);
    std::array<int, 6> seen{};
    for (int i = 0; i < 6000; ++i) {
        const int v = r.InRange(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        // Adding 2 maps -2..3 onto slots 0..5, for example -2 to 0 and 3 to 5.
        ++seen[static_cast<std::size_t>(v + 2)];
    }
    for (int count : seen) {
        // 6000 draws over 6 values give about 1000 each; a bound left out, as with an exclusive
        // upper end, leaves its slot near 0 and fails.
        EXPECT_GT(count, 800) << "every value, the bounds included, comes up about 1000 times";
        EXPECT_LT(count, 1200);
    }
}

TEST(Random, InRangeEdgeBounds) {
    Random r(3);
    EXPECT_EQ(r.InRange(5, 5), 5) << "a single-value range";
    const int v = r.InRange(9, 4);
    EXPECT_TRUE(v >= 4 && v <= 9) << "bounds in either order";
    std::set<std::int32_t> full;
    for (int i = 0; i < 64; ++i)
        full.insert(r.InRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    // The full span holds 2^32 values, more than an int32 difference can hold; 64 draws with over
    // 60 distinct values tolerate a few repeats but not a span that collapsed to a few values.
    EXPECT_GT(full.size(), 60u) << "the full 32-bit range neither overflows nor repeats";
}

TEST(Random, NumberIsInTheHalfOpenUnitInterval) {
    Random r(11);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = r.Number();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
    }
    // The mean of a uniform [0,1) value is 0.5 and its spread is about 0.289, so over 10000 draws
    // the standard error is about 0.0029; 0.02 is roughly seven of those.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace
}  // namespace fw
