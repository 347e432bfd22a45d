/*
 * Wraps an inner stack allocator and writes each new stack's bounds to the owner's Bounds when one
 * was given. In Valgrind and AddressSanitizer builds it also registers the stacks with those
 * tools.
 */
#include "framework/runtime/FiberStack.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#if defined(QUILLARK_VALGRIND)
#include <valgrind/valgrind.h>
#endif

namespace fw {

FiberStack::FiberStack(std::size_t size, Bounds* bounds) : inner_(size), bounds_(bounds) {}

boost::context::stack_context FiberStack::allocate() {
    boost::context::stack_context stack = inner_.allocate();
    char* top = static_cast<char*>(stack.sp);
    // stack.sp is the high end of the stack, so the usable range runs from sp − size up to sp.
    char* bottom = top - stack.size;
    if (bounds_) *bounds_ = Bounds{bottom, stack.size};
#if defined(QUILLARK_VALGRIND)
    valgrindId_ = VALGRIND_STACK_REGISTER(bottom, top);
#endif
    return stack;
}

void FiberStack::deallocate(boost::context::stack_context& stack) noexcept {
#if defined(QUILLARK_VALGRIND)
    VALGRIND_STACK_DEREGISTER(valgrindId_);
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The whole range is unpoisoned before it goes back, so later use of this memory is not
    // flagged because of poisoning left over from the fiber's frames.
    __asan_unpoison_memory_region(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
    inner_.deallocate(stack);
}

}  // namespace fw
