#pragma once

#include <cstdint>

// Counts heap allocations (malloc and its relatives, which operator new and
// Qt's containers end in) made on the calling thread while a Scope is alive.
// The program replaces the C library's allocator entry points for this; they
// cost one thread-local test when no Scope is open.
namespace AllocationCounter {

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Allocations counted on this thread since the program started.
std::uint64_t count();

} // namespace AllocationCounter
