#pragma once

#include <cstdint>
#include <string>

// Counts heap allocations (malloc and its relatives, which operator new and
// Qt's containers end in) made on the calling thread while a Scope is alive,
// by the code that asked for them. The program replaces the C library's
// allocator entry points for this; they cost one thread-local test when no
// Scope is open.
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

} // namespace AllocationCounter
