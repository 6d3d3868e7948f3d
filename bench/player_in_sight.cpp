// What a live tile out of sight costs against one in sight, and how soon it
// has a picture again once it is back. One live stream through the player's
// own source and decode worker (demux, decode, conversion; no upload, which
// only makes a shown tile cost more), in sight and out of it in turns of
// equal length, the CPU time of its threads measured over each.
//
//   player_in_sight URL [SECONDS_PER_TURN] [ROUNDS]
// Run by scripts/bench.sh in-sight, which starts the sender.
#include "playback/DecodeWorker.h"
#include "playback/FrameMailbox.h"
#include "playback/PlaybackSettings.h"
#include "source/ReconnectingSource.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The worker's and FFmpeg's threads: the process but this thread, which
// only polls for pictures (and polls alike in and out of sight).
double sourceCpuSeconds()
{
    return cpuSeconds(RUSAGE_SELF) - cpuSeconds(RUSAGE_THREAD);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes pictures as the GUI side would, for `seconds`; returns how many came
// and, in `firstAfter`, when the first did (from the start; -1: none).
int takeFor(FrameMailbox& mailbox, double seconds, double* firstAfter = nullptr)
{
    const Clock::time_point start = Clock::now();
    int taken = 0;
    if (firstAfter)
        *firstAfter = -1.0;
    TimedFrame frame;
    while (secondsSince(start) < seconds) {
        while (mailbox.take(frame)) {
            if (taken++ == 0 && firstAfter)
                *firstAfter = secondsSince(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return taken;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [SECONDS_PER_TURN] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const double turnSeconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 4;

    ReconnectingSource source(argv[1]);
    FrameMailbox mailbox;
    DecodeWorker worker(source, mailbox, PlaybackSettings{});
    worker.start();
    // Playing before the first turn.
    double first = -1.0;
    takeFor(mailbox, 3.0, &first);
    if (first < 0.0) {
        std::fprintf(stderr, "no picture from %s\n", argv[1]);
        return 1;
    }

    double inSightCpu = 0.0;
    double outOfSightCpu = 0.0;
    int inSightFrames = 0;
    double slowestReturn = 0.0;
    std::printf("round  in sight: CPU s  frames  out of sight: CPU s  back: first picture after s\n");
    for (int round = 1; round <= rounds; ++round) {
        double cpu = sourceCpuSeconds();
        const int frames = takeFor(mailbox, turnSeconds);
        const double shownCpu = sourceCpuSeconds() - cpu;

        source.setInSight(false);
        cpu = sourceCpuSeconds();
        takeFor(mailbox, turnSeconds);
        const double hiddenCpu = sourceCpuSeconds() - cpu;

        source.setInSight(true);
        double back = -1.0;
        takeFor(mailbox, 3.0, &back);
        std::printf("%5d  %15.3f  %6d  %19.3f  %27.2f\n", round, shownCpu, frames, hiddenCpu, back);
        inSightCpu += shownCpu;
        outOfSightCpu += hiddenCpu;
        inSightFrames += frames;
        slowestReturn = back < 0.0 ? 1e9 : std::max(slowestReturn, back);
    }
    std::printf("total  in sight %.3f CPU s (%d frames), out of sight %.3f CPU s: %.1f%% of in sight; "
                "slowest return to a picture %.2f s\n",
                inSightCpu, inSightFrames, outOfSightCpu, 100.0 * outOfSightCpu / inSightCpu, slowestReturn);
    source.interrupt();
    return 0;
}
