#pragma once

#include "source/FrameSource.h"
#include "playback/PlaybackStats.h"
#include "convert/PushPath.h"

#include <QSize>
#include <QString>

#include <vector>

// What the status texts say besides the figures: how the last picture was
// pushed, and how much damage the decoder passed over.
struct StatusFacts
{
    PushPath path = PushPath::Yuv420;
    QString route; // empty before the first picture
    QSize frameSize;
    int decodeErrors = 0;
    int reconnects = 0;
    bool live = false; // a stream that plays in real time
    LinkState link = LinkState::Playing;
    double latencyMilliseconds = -1.0; // live sources only
};

// The status line under the video, from the figures of the last second.
QString statusLine(const StatusFacts& facts, const PlaybackStats& stats);
// One line for --stats, from the figures of the whole run; a live input's says how often it reconnected.
QString summaryLine(const StatusFacts& facts, const PlaybackStats& stats);

// What --stats prints for tile `tile` (counted from 1) of a wall; `name`
// only where it is not the input itself (a playlist named it).
QString tileSummaryLine(int tile, const QString& name, const QString& input, const StatusFacts& facts,
                        const PlaybackStats& stats, int framesHidden);
// The trouble a tile is in, for the wall's status line; empty while it plays.
QString troubleText(LinkState link);

// What a tile says on its picture: "connecting", "reconnecting (attempt N)"
// and "no signal for N s", after `secondsWithoutPicture`; a live stream that
// stalls (`live`, neither paused nor out of sight) says so after a few
// seconds. Empty while it plays.
QString tileTroubleText(LinkState link, int reconnectAttempt, int secondsWithoutPicture, bool live);

struct TileStatus
{
    StatusFacts facts;
    const PlaybackStats* stats;
};

// The status line under a wall: the frames and drops of all tiles, the
// window's flushes, and each tile that is in trouble (reconnecting, no signal).
QString wallStatusLine(const std::vector<TileStatus>& tiles, double flushesPerSecond);
