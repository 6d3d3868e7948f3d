#pragma once

#include "inputs/DemuxerOptions.h"

#include <QByteArray>
#include <QString>

// One input as a tile plays it: where it is (the bytes FFmpeg gets), the name
// a playlist gave it (empty without one), the FFmpeg options it opens with,
// and where a smaller stream of the same camera is (a sub-stream, which a
// wall plays in its grid; empty without one). The options go with both.
// The one place that says how the player names an input.
struct InputEntry
{
    QByteArray location;
    QString name;
    DemuxerOptions options;
    QByteArray subLocation;

    // The location with its secrets masked, as messages and --stats show it.
    QString maskedLocation() const;
    // The same for the sub-stream's.
    QString maskedSubLocation() const;
    // The playlist's name for it, else its masked location.
    QString displayName() const;
};
