#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

thread_local bool countingNow = false;
thread_local AllocationCounter::Counts allocations;

// Call stacks kept in place: keeping one must not allocate.
struct CallStack
{
    static constexpr int depth = 24;
    void* frames[depth];
    int size;
};
constexpr int keptStacks = 64;
thread_local CallStack callStacks[keptStacks];
thread_local int callStacksKept = 0;

void keepCallStack()
{
    if (callStacksKept == keptStacks)
        return;
    CallStack& stack = callStacks[callStacksKept++];
    stack.size = backtrace(stack.frames, CallStack::depth);
}

// The caller above these decides: the allocators, and libxcb, which
// allocates every reply and event it reads off the X socket in whichever
// thread happens to read it: the one waiting for a reply (Mesa's
// XGetGeometry through Xlib at makeCurrent) or Qt's event reader thread.
bool passesAllocationsOn(const char* file)
{
    return std::strstr(file, "libstdc++") || std::strstr(file, "/libc.so") || std::strstr(file, "libxcb");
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

std::string describeCallers()
{
    // Symbols are looked up with counting off: that allocates.
    std::vector<std::pair<std::string, int>> stacks;
    for (int kept = 0; kept < callStacksKept; ++kept) {
        const CallStack& stack = callStacks[kept];
        std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(stack.frames, stack.size), &std::free);
        std::string text;
        // The first frames are the counter's own and the allocator's.
        for (int frame = 0; symbols && frame < stack.size; ++frame)
            text += std::string("    ") + symbols.get()[frame] + "\n";
        const auto same = std::find_if(stacks.begin(), stacks.end(),
                                       [&](const std::pair<std::string, int>& known) { return known.first == text; });
        if (same != stacks.end())
            ++same->second;
        else
            stacks.emplace_back(text, 1);
    }
    std::string description;
    for (const auto& [text, allocationCount] : stacks)
        description += std::to_string(allocationCount) + " allocation(s) from:\n" + text;
    return description;
}

void forgetCallers()
{
    callStacksKept = 0;
}

namespace detail {

bool& counting()
{
    return countingNow;
}

// The first caller outside operator new and libxcb decides.
void noteCaller(void* const* frames, int frameCount)
{
    ++allocations.total;
    for (int frame = 1; frame < frameCount; ++frame) {
        Dl_info info{};
        if (!dladdr(frames[frame], &info) || !info.dli_fname || passesAllocationsOn(info.dli_fname))
            continue;
        if (inGLDriver(info.dli_fname)) {
            ++allocations.glDriver;
            return;
        }
        if (std::strstr(info.dli_fname, "libQt5") || std::strstr(info.dli_fname, "libQt6"))
            ++allocations.qt;
        else
            ++allocations.program;
        keepCallStack();
        return;
    }
}

} // namespace detail

} // namespace AllocationCounter
