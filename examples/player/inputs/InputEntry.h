#pragma once

#include "inputs/DemuxerOptions.h"

#include <QByteArray>
#include <QString>

// One input as a tile plays it: where it is (the bytes FFmpeg gets), the name
// a playlist gave it (empty without one), and the FFmpeg options it opens with.
struct InputEntry
{
    QByteArray location;
    QString name;
    DemuxerOptions options;
};
