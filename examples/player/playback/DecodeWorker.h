#pragma once

#include "convert/FrameConverter.h"
#include "playback/FrameMailbox.h"
#include "playback/PlaybackSettings.h"
#include "source/FrameSource.h"

#include <atomic>
#include <thread>

// Reads, converts and turns upright every picture of a source on a thread of
// its own and posts it to the mailbox, so that the GUI thread only pushes
// finished frames. It waits for the GUI side to take each picture, paced or
// not, and seeks when the GUI side asks through the mailbox.
class DecodeWorker
{
public:
    DecodeWorker(FrameSource& source, FrameMailbox& mailbox, const PlaybackSettings& settings);
    // Stops the thread and waits for it.
    ~DecodeWorker();

    void start();
    // Read for every picture, so a key press takes effect at the next one.
    void setPathChoice(PathChoice choice);

private:
    void run();
    bool produce(const SourceFrame& source, TimedFrame& frame, QString& error);

    FrameSource& m_source;
    FrameMailbox& m_mailbox;
    FrameConverter m_converter;
    std::atomic<PathChoice> m_pathChoice;
    bool m_loop;
    std::thread m_thread;
};
