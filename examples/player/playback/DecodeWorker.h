#pragma once

#include "convert/FrameConverter.h"
#include "playback/DecodeSkipPolicy.h"
#include "playback/FrameMailbox.h"
#include "playback/PlaybackSettings.h"
#include "source/FrameSource.h"

#include <QSize>

#include <atomic>
#include <thread>

// Reads, converts and turns upright every picture of a source on a thread of
// its own and posts it to the mailbox, so that the GUI thread only pushes
// finished frames. It waits for the GUI side to take each picture, paced or
// not, and seeks when the GUI side asks through the mailbox. While the GUI
// side drops its pictures, it has the source pass over decoding work.
class DecodeWorker
{
public:
    DecodeWorker(FrameSource& source, FrameMailbox& mailbox, const PlaybackSettings& settings);
    // Stops the thread and waits for it.
    ~DecodeWorker();

    void start();
    // Read for every picture, so a key press takes effect at the next one.
    void setPathChoice(PathChoice choice);
    // The largest picture worth making, upright, in pixels: larger ones are
    // scaled down to it. Invalid: every picture at its own size. Read for
    // every picture, as the path is.
    void setShownLimit(QSize limit);

private:
    void run();
    QSize shownLimit() const;
    bool produce(const SourceFrame& source, TimedFrame& frame, QString& error);
    // After each picture read: the stage of decoding for the next, from the drops reported.
    void adjustDecodeSkip();

    FrameSource& m_source;
    FrameMailbox& m_mailbox;
    FrameConverter m_converter;
    std::atomic<PathChoice> m_pathChoice;
    // Width in the high half, height in the low; -1 for none.
    std::atomic<qint64> m_shownLimit{-1};
    bool m_loop;
    bool m_skipDecoding;
    DecodeSkipPolicy m_skipPolicy;
    int m_skippedSeen = 0;
    std::thread m_thread;
};
