#pragma once

#include "convert/ConvertedFrame.h"

#include <QSize>
#include <QtGlobal>

// A picture ready to push, with what the GUI side needs to show it on time
// and at the right shape.
struct TimedFrame
{
    ConvertedFrame picture;
    double presentationSeconds = 0.0;
    double durationSeconds = 0.0;
    QSize uprightSize;               // the decoded picture's, turned upright: `picture` may be smaller
    double displayAspectRatio = 1.0; // width over height as seen, rotation and sample aspect included
    qint64 convertNanoseconds = 0;   // conversion and rotation on the worker
    bool restartsClock = false;      // first picture of a pass (after a loop back to the start or a seek)
    int seekCount = 0;               // seeks asked for before the picture was made
    bool fromLiveSource = false;     // a stream that plays in real time, a bounded delay behind
    qint64 sentNanoseconds = 0;      // SourceFrame's, for the latency figures
    qint64 readyNanoseconds = 0;     // when the worker posted it, on SourceFrame's steady clock
    // SourceFrame's: the old stream's pictures still waiting give way to it.
    qint64 switchStartNanoseconds = 0;
};
