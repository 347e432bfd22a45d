// PCG32 (XSH RR output on a 64-bit linear congruential state), written from its published
// description; InRange draws without modulo bias.
#include "framework/core/Random.h"

#include <random>

namespace fw {

namespace {

constexpr std::uint64_t multiplier = 6364136223846793005ull;
constexpr std::uint64_t increment = 1442695040888963407ull;

}  // namespace

Random::Random() {
    std::random_device device;
    SetSeed((std::int64_t(device()) << 32) ^ std::int64_t(device()));
}

Random::Random(std::int64_t seed) { SetSeed(seed); }

void Random::SetSeed(std::int64_t seed) {
    state_ = 0;
    Next();
    state_ += static_cast<std::uint64_t>(seed);
    Next();
}

std::uint32_t Random::Next() {
    const std::uint64_t old = state_;
    state_ = old * multiplier + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<std::uint32_t>(old >> 59);
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

std::int32_t Random::InRange(std::int32_t low, std::int32_t high) {
    if (low > high) std::swap(low, high);
    const std::uint64_t span = std::uint64_t(std::int64_t(high) - low) + 1;  // 1 .. 2^32
    if (span == (std::uint64_t(1) << 32)) return static_cast<std::int32_t>(Next());
    // Reject the top values that would make some results more likely than others.
    const std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % span);
    std::uint64_t draw;
    do {
        draw = Next();
    } while (draw >= limit);
    return static_cast<std::int32_t>(std::int64_t(low) + std::int64_t(draw % span));
}

double Random::Number() {
    const std::uint64_t high = Next() >> 5;  // 27 bits
    const std::uint64_t low = Next() >> 6;   // 26 bits
    return double((high << 26) | low) * (1.0 / 9007199254740992.0);  // / 2^53
}

}  // namespace fw
