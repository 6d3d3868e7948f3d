#pragma once

#include "inputs/DemuxerOptions.h"

#include <QByteArray>
#include <QString>

// One input as a tile plays it: where it is (the bytes FFmpeg gets), the name
// a playlist gave it (empty without one), and the FFmpeg options it opens with.
// The one place that says how the player names an input.
struct InputEntry
{
    QByteArray location;
    QString name;
    DemuxerOptions options;

    // The location with its secrets masked, as messages and --stats show it.
    QString maskedLocation() const;
    // The playlist's name for it, else its masked location.
    QString displayName() const;
};
