#pragma once

#include <cstdint>
#include <string>

// Counts heap allocations (malloc and its relatives, which operator new and
// Qt's containers end in) made on the calling thread while a Scope is alive,
// by the code that asked for them. A program that counts replaces the C
// library's allocator entry points for this by including
// "CountingAllocator.inc" in one of its source files; they cost one
// thread-local test when no Scope is open. Kept out of this library's own
// objects so that linking it replaces no one's malloc by accident.
namespace AllocationCounter {

struct Counts
{
    std::uint64_t total = 0;
    // Asked for by code linked into this program (the library's objects).
    std::uint64_t program = 0;
    std::uint64_t qt = 0;
    // Mesa and libglvnd, below the GL calls, and the Xlib calls they make.
    std::uint64_t glDriver = 0;

    Counts operator-(const Counts& earlier) const;
    Counts& operator+=(const Counts& more);
};

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Allocations counted on this thread since the program started.
Counts count();

// The call stacks of the allocations counted as the program's or Qt's on this
// thread (the first 64 since the last forgetCallers()), the same stack once
// with its number of allocations: what a count that should stay 0 says when
// it does not.
std::string describeCallers();
void forgetCallers();

namespace detail {
// Whether allocations on this thread are counted now.
bool& counting();
// Counts one allocation, its caller found in `frames` (a backtrace taken in
// the allocator entry point, which is frames[0]).
void noteCaller(void* const* frames, int frameCount);
} // namespace detail

} // namespace AllocationCounter
