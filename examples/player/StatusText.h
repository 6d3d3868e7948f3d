#pragma once

#include "PlaybackStats.h"
#include "PlayerOptions.h"

#include <QSize>
#include <QString>

// The status line under the video, from the figures of the last second.
QString statusLine(PushPath path, QSize frameSize, const PlaybackStats& stats);
// One line for --stats, from the figures of the whole run.
QString summaryLine(PushPath path, QSize frameSize, const PlaybackStats& stats);
