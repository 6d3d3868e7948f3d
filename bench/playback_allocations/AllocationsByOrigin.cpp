// Counts the heap allocations of a whole process, on every thread, by who
// asked for them, and writes the tally when the process exits. Loaded into the
// demo player with LD_PRELOAD by scripts/bench.sh playback, which plays a
// clip twice for different frame counts: the difference over the difference
// in frames is what one frame of steady playback allocates, start-up and
// shut-down cancelling out.
//
// Who asked: the first code on the caller's stack outside the C and C++
// runtime. Allocations that Qt makes directly for the player's code (a
// container, an event, a timer it asks for) are told apart from Qt's own.
// The tally goes to the file named by PLAYBACK_ALLOCATIONS_OUT, or stderr.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

namespace {

enum Origin { Player, PlayerThroughQt, Library, Qt, Ffmpeg, GLDriver, Other, OriginCount };
const char* const originNames[OriginCount] = {"player",   "player_via_qt", "library", "qt",
                                              "ffmpeg",   "gl_driver",     "other"};

std::atomic<unsigned long long> tally[OriginCount];

// Initial-exec: a preloaded library's thread-locals must not be allocated lazily.
__attribute__((tls_model("initial-exec"))) thread_local bool inside = false;

const void* programBase = nullptr;
// PLAYBACK_ALLOCATIONS_TRACE=<origin> prints the stack of each allocation of
// that origin to stderr, to find out what they are.
Origin traced = OriginCount;

int findProgram(dl_phdr_info* info, size_t, void*)
{
    // The first object is the program itself.
    programBase = reinterpret_cast<const void*>(info->dlpi_addr);
    return 1;
}

bool contains(const char* file, const char* part)
{
    return std::strstr(file, part) != nullptr;
}

bool isRuntime(const char* file)
{
    return contains(file, "libstdc++") || contains(file, "/libc.so") || contains(file, "ld-linux")
        || contains(file, "libplayback_allocations");
}

Origin originOf(const Dl_info& info)
{
    const char* file = info.dli_fname;
    if (info.dli_fbase == programBase)
        return Player;
    if (contains(file, "libOpenGLWidget"))
        return Library;
    if (contains(file, "libQt5") || contains(file, "libQt6"))
        return Qt;
    if (contains(file, "libav") || contains(file, "libsw") || contains(file, "libpostproc"))
        return Ffmpeg;
    if (contains(file, "/dri/") || contains(file, "libGL") || contains(file, "libglapi") || contains(file, "libLLVM")
        || contains(file, "libEGL") || contains(file, "libgbm"))
        return GLDriver;
    return Other;
}

void classify()
{
    constexpr int depth = 24;
    void* frames[depth];
    const int count = backtrace(frames, depth);
    Origin direct = OriginCount;
    int asker = count - 1;
    for (int frame = 1; frame < count; ++frame) {
        asker = frame;
        Dl_info info{};
        if (!dladdr(frames[frame], &info) || !info.dli_fname || isRuntime(info.dli_fname))
            continue;
        const Origin origin = originOf(info);
        if (direct == OriginCount) {
            direct = origin;
            if (direct != Qt)
                break;
            continue;
        }
        // Past Qt's own frames: was it the player that called into Qt?
        if (origin == Qt)
            continue;
        if (origin == Player)
            direct = PlayerThroughQt;
        break;
    }
    const Origin origin = direct == OriginCount ? Other : direct;
    tally[origin].fetch_add(1, std::memory_order_relaxed);
    // The frame that asked, and the one it called.
    if (traced == origin)
        backtrace_symbols_fd(frames + asker - 1, 2, 2);
}

inline void noteAllocation()
{
    if (inside)
        return;
    // Unwinding and symbol look-ups may allocate; those are ours, not the caller's.
    inside = true;
    if (!programBase) {
        dl_iterate_phdr(findProgram, nullptr);
        if (const char* name = std::getenv("PLAYBACK_ALLOCATIONS_TRACE")) {
            for (int origin = 0; origin < OriginCount; ++origin) {
                if (std::strcmp(name, originNames[origin]) == 0)
                    traced = Origin(origin);
            }
        }
    }
    classify();
    inside = false;
}

struct Report
{
    ~Report()
    {
        inside = true;
        const char* path = std::getenv("PLAYBACK_ALLOCATIONS_OUT");
        FILE* out = path ? std::fopen(path, "w") : stderr;
        if (!out)
            return;
        for (int origin = 0; origin < OriginCount; ++origin)
            std::fprintf(out, "%s=%llu\n", originNames[origin], tally[origin].load());
        if (out != stderr)
            std::fclose(out);
    }
} report;

} // namespace

#include "AllocatorEntryPoints.inc"
