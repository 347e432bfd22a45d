/*
 * Writes the message to stderr and flushes it, so the text is out before abort ends the process.
 */
#include "framework/core/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace fw {

void FatalError(const char* message) {
    std::fprintf(stderr, "quillark: fatal: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fw
