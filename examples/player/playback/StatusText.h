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
    QSize frameSize;  // as decoded, upright
    QSize pushedSize; // as pushed into the widget: no larger than the tile's video area unless shown alone
    int decodeErrors = 0;
    int skipped = 0; // pictures the decoder passed over because they came late
    int reconnects = 0;
    bool live = false; // a stream that plays in real time
    LinkStatus link;
    double latencyMilliseconds = -1.0; // live sources only
    StreamUse streams;
};

// The status line under the video, from the figures of the last second.
QString statusLine(const StatusFacts& facts, const PlaybackStats& stats);
// One line for --stats, from the figures of the whole run; a live input's
// says how often it reconnected and the state of its link (state=playing,
// state=refused attempt=3 next_attempt_s=0.4, ...).
QString summaryLine(const StatusFacts& facts, const PlaybackStats& stats);

// What --stats prints for tile `tile` (counted from 1) of a wall; `name`
// only where it is not the input itself (a playlist named it).
QString tileSummaryLine(int tile, const QString& name, const QString& input, const StatusFacts& facts,
                        const PlaybackStats& stats, int framesHidden);
// The trouble a tile is in, for the wall's status line; empty while it plays.
QString troubleText(const LinkStatus& link);

// What a tile says on its picture: "connecting" at first; then the trouble
// and the next attempt ("connection refused", "attempt 3 in 1.5 s" at
// `nowNanoseconds` on the steady clock, or "attempt 3 under way"); a live
// stream that stalls (`live`, neither paused nor out of sight) says "no
// signal for N s" after a few seconds of `secondsWithoutPicture`. Empty while
// it plays.
QString tileTroubleText(const LinkStatus& link, int secondsWithoutPicture, bool live, qint64 nowNanoseconds);

struct TileStatus
{
    StatusFacts facts;
    const PlaybackStats* stats;
};

// What a tile with a sub-stream says while the stream wanted fails and the
// other plays ("sub-stream failed (connection refused): playing the main
// stream"); empty otherwise.
QString streamNote(const StreamUse& streams);

// What the player says as a switch to a camera's other stream shows its first
// picture: "switched to the main stream in 0.42 s", or for a fallback "sub-stream
// failed (connection refused): switched to the main stream in 0.83 s".
QString streamSwitchText(const StreamUse& streams, double seconds);

// The status line under a wall: the frames and drops of all tiles, the
// window's flushes, and each tile that is in trouble (reconnecting, no
// signal, playing its other stream for the one wanted failing).
QString wallStatusLine(const std::vector<TileStatus>& tiles, double flushesPerSecond);
