// The framework's answer to a programming error that cannot be recovered from (a nested event
// loop inside a fiber, a fiber that ignores its cancellation): say what happened, then abort.
#pragma once

namespace fw {

[[noreturn]] void FatalError(const char* message);

}  // namespace fw
