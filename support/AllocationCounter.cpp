#include "AllocationCounter.h"

#include <cstring>

#include <dlfcn.h>

namespace {

thread_local bool countingNow = false;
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

} // namespace

namespace AllocationCounter {

Scope::Scope()
{
    countingNow = true;
}

Scope::~Scope()
{
    countingNow = false;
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

namespace detail {

bool& counting()
{
    return countingNow;
}

// The first caller outside operator new decides.
void noteCaller(void* const* frames, int frameCount)
{
    ++allocations.total;
    for (int frame = 1; frame < frameCount; ++frame) {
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

} // namespace detail

} // namespace AllocationCounter
