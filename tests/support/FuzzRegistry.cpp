/*
 * Holds the one registry, built on first use even during static registration.
 */
#include "support/FuzzRegistry.h"

namespace quillark::test {

std::vector<FuzzTarget>& FuzzTargets() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

}  // namespace quillark::test
