#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

thread_local bool counting = false;
thread_local AllocationCounter::Counts allocations;

bool inAllocatorLibrary(const char* file)
{
    return std::strstr(file, "libstdc++") || std::strstr(file, "/libc.so");
}

// Mesa's GLX calls into Xlib (the drawable's geometry at makeCurrent) count as the driver's too.
bool inGLDriver(const char* file)
{
    return std::strstr(file, "/dri/") || std::strstr(file, "libGL") || std::strstr(file, "libglapi")
        || std::strstr(file, "libLLVM") || std::strstr(file, "libX11");
}

// The first caller outside operator new decides. Inlined into the allocator
// entry points, so the first frame that backtrace() reports is one of them.
inline __attribute__((always_inline)) void classifyCaller()
{
    constexpr int depth = 8;
    void* frames[depth];
    const int count = backtrace(frames, depth);
    for (int frame = 1; frame < count; ++frame) {
        Dl_info info{};
        if (!dladdr(frames[frame], &info) || !info.dli_fname || inAllocatorLibrary(info.dli_fname))
            continue;
        if (inGLDriver(info.dli_fname))
            ++allocations.glDriver;
        else if (std::strstr(info.dli_fname, "libQt5") || std::strstr(info.dli_fname, "libQt6"))
            ++allocations.qt;
        else
            ++allocations.program;
        return;
    }
}

inline __attribute__((always_inline)) void noteAllocation()
{
    if (!counting)
        return;
    ++allocations.total;
    // Unwinding may allocate on first use; those are not the caller's.
    counting = false;
    classifyCaller();
    counting = true;
}

} // namespace

namespace AllocationCounter {

Scope::Scope()
{
    counting = true;
}

Scope::~Scope()
{
    counting = false;
}

Counts Counts::operator-(const Counts& earlier) const
{
    Counts difference;
    difference.total = total - earlier.total;
    difference.program = program - earlier.program;
    difference.qt = qt - earlier.qt;
    difference.glDriver = glDriver - earlier.glDriver;
    return difference;
}

Counts& Counts::operator+=(const Counts& more)
{
    total += more.total;
    program += more.program;
    qt += more.qt;
    glDriver += more.glDriver;
    return *this;
}

Counts count()
{
    return allocations;
}

} // namespace AllocationCounter

#include "AllocatorEntryPoints.inc"
