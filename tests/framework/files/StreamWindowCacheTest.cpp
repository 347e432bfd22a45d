// The windows of closed file streams are used again by the next ones, per thread, and a thread's
// kept windows go with it (the sanitizer run's leak check sees them otherwise).
#include <thread>

#include <gtest/gtest.h>

#include "framework/files/StreamWindowCache.h"

namespace {

using fw::StreamWindowCache;

TEST(StreamWindowCacheTest, AWindowGivenBackIsTakenAgainOnTheSameThreadOnly) {
    auto first = StreamWindowCache::Take();
    auto second = StreamWindowCache::Take();
    char* const firstAddress = first.get();
    char* const secondAddress = second.get();
    StreamWindowCache::Give(std::move(first));
    StreamWindowCache::Give(std::move(second));
    StreamWindowCache::Give(nullptr);  // nothing to keep

    std::thread other([&] {
        auto window = StreamWindowCache::Take();
        EXPECT_NE(window.get(), firstAddress);
        EXPECT_NE(window.get(), secondAddress);
        StreamWindowCache::Give(std::move(window));  // kept until this thread ends
    });
    other.join();

    auto again = StreamWindowCache::Take();
    auto againToo = StreamWindowCache::Take();
    EXPECT_EQ(again.get(), secondAddress);
    EXPECT_EQ(againToo.get(), firstAddress);
    StreamWindowCache::Give(std::move(again));
    StreamWindowCache::Give(std::move(againToo));
}

}  // namespace
