// The windows of file streams that closed (and buffers of the same size used alike), kept for the
// next streams of the same thread. A batch
// opens and closes a few file streams per document; allocating their 64 KiB windows anew each
// time had the allocator grow its heap for them and give the memory back when they were freed,
// with system calls and page faults for every document.
#pragma once

#include <cstddef>
#include <memory>

namespace fw {

class StreamWindowCache {
public:
    static constexpr std::size_t kWindowSize = 64 * 1024;

    // A window of kWindowSize bytes, left uninitialised: a kept one still holds old bytes.
    static std::unique_ptr<char[]> Take();
    // Keeps the window for a later Take, or frees it when enough are kept.
    static void Give(std::unique_ptr<char[]> window);
};

}  // namespace fw
