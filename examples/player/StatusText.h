#pragma once

#include "PlaybackStats.h"
#include "PlayerOptions.h"

#include <QSize>
#include <QString>

// What the status texts say besides the figures: how the last picture was
// pushed, and how much damage the decoder passed over.
struct StatusFacts
{
    PushPath path = PushPath::Yuv420;
    QString route; // empty before the first picture
    QSize frameSize;
    int decodeErrors = 0;
};

// The status line under the video, from the figures of the last second.
QString statusLine(const StatusFacts& facts, const PlaybackStats& stats);
// One line for --stats, from the figures of the whole run.
QString summaryLine(const StatusFacts& facts, const PlaybackStats& stats);
