// The stack allocator of the scheduler's fibers: an mmap'd stack with a guard page below it
// (pages are only committed when touched), registered with valgrind so that it does not take
// fiber switches for stack smashing, and unpoisoned for AddressSanitizer when it is returned,
// because a later stack at the same address must not inherit stale redzones.
#pragma once

#include <cstddef>

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>

namespace fw {

class FiberStack {
public:
    // Where the stack lies, recorded on allocation: AddressSanitizer is told of each switch to it.
    struct Bounds {
        void* bottom = nullptr;
        std::size_t size = 0;
    };

    FiberStack(std::size_t size, Bounds* bounds);

    boost::context::stack_context allocate();
    void deallocate(boost::context::stack_context& stack) noexcept;

private:
    boost::context::protected_fixedsize_stack inner_;
    Bounds* bounds_;
    unsigned valgrindId_ = 0;
};

}  // namespace fw
