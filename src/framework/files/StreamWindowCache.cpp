#include "framework/files/StreamWindowCache.h"

namespace fw {

namespace {

// A document's input and its output streams are open at once, and the PDF engine's two line
// readers of the input.
constexpr int kKept = 4;

// Trivially destructible, so that a stream closed while the thread ends (after Keeper is gone)
// still finds them: it then frees its window instead.
thread_local char* kept[kKept] = {};
thread_local int keptCount = 0;
thread_local bool threadEnding = false;

struct Keeper {
    ~Keeper() {
        threadEnding = true;
        while (keptCount > 0) delete[] kept[--keptCount];
    }
};
thread_local Keeper keeper;

}  // namespace

std::unique_ptr<char[]> StreamWindowCache::Take() {
    if (keptCount == 0) return std::unique_ptr<char[]>(new char[kWindowSize]);
    return std::unique_ptr<char[]>(kept[--keptCount]);
}

void StreamWindowCache::Give(std::unique_ptr<char[]> window) {
    if (!window || threadEnding || keptCount == kKept) return;
    (void)&keeper;  // constructed on first use, so that it frees what it keeps when the thread ends
    kept[keptCount++] = window.release();
}

}  // namespace fw
