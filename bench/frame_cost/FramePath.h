#pragma once

#include <QString>

class FrameRing;

enum class FrameInput { Yuv420, Rgba };

// One way of getting frames of the ring on screen (or, for the floors and the
// upload-only paths, one step of it). The runner times pushFrame() alone.
class FramePath
{
public:
    virtual ~FramePath() = default;

    virtual QString name() const = 0;
    // The kind of frame it starts from: picks the floor it is compared with.
    virtual FrameInput input() const = 0;
    // Paths far slower than the rest may ask for fewer frames.
    virtual int frameCount(int requested) const { return requested; }

    // Opens its window at the ring's size; afterwards frames of that size
    // need no more set-up.
    virtual void setUp(FrameRing& ring) = 0;
    virtual void pushFrame(FrameRing& ring, int index) = 0;
    virtual void tearDown() = 0;
    // What shows that the timed frames really reached the window, for the log.
    virtual QString evidence() const { return QString(); }
};
