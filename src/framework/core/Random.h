// A pseudo-random number generator: the same seed gives the same numbers on every run and
// platform (a PCG32 generator). A new one without a seed starts from an unpredictable seed.
#pragma once

#include <cstdint>

namespace fw {

class Random {
public:
    Random();
    explicit Random(std::int64_t seed);

    void SetSeed(std::int64_t seed);
    // A whole number from `low` to `high`, both included, every value equally likely; the
    // bounds may come in either order.
    std::int32_t InRange(std::int32_t low, std::int32_t high);
    // A number in [0, 1).
    double Number();

private:
    std::uint32_t Next();

    std::uint64_t state_ = 0;
};

}  // namespace fw
