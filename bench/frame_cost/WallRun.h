#pragma once

#include <QString>
#include <QVector>

class FrameRing;
struct LibraryApi;

// A wall of the library's widgets: 16 in a 4x4 grid filling one 1920x1080
// window, each sent a 640x360 YUV frame 25 times a second by a timer, as a
// camera wall would. Counts the frames each widget showed (a frameSwapped
// after at least one new frame) and the process CPU time.
class WallRun
{
public:
    static constexpr int columns = 4;
    static constexpr int rows = 4;
    static constexpr int framesPerSecond = 25;

    struct Result
    {
        double seconds = 0;
        qint64 framesPushed = 0;
        qint64 framesShown = 0;
        double cpuSeconds = 0;

        double shownPerSecond() const { return seconds > 0 ? framesShown / seconds : 0; }
        // CPU time over wall time: cores kept busy.
        double cpuLoad() const { return seconds > 0 ? cpuSeconds / seconds : 0; }
        Result& operator+=(const Result& other);
    };

    // One wall of `api`'s widgets fed from `ring` for `seconds`, after a second of warm-up.
    static Result run(const LibraryApi& api, FrameRing& ring, double seconds);
};
