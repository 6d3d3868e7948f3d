#pragma once

#include "base/ReusingQueue.h"
#include "playback/TimedFrame.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// The hand-off from the decode worker to the GUI thread, pictures in the order
// they were made. A worker that waits for room (a file, or anything that plays
// from a position) keeps one picture waiting at most. A live source never
// waits, as its sender does not: its pictures queue up, each to be shown when
// its timestamp is due, so that a burst (a whole HLS segment at once) plays
// over its own duration. Only when the oldest waiting picture is more than
// liveDelayBoundSeconds behind the newest is it let go, and counted as dropped.
// The first picture of a camera's other stream (a switch) replaces those of
// the old stream still waiting. Seek requests go the other way.
class FrameMailbox : public QObject
{
    Q_OBJECT

public:
    // How far behind its newest picture a live source may play. An HLS
    // player starts three segments from the live edge, and the next segment
    // may come before the first is shown: 4 s holds that start with 1 s
    // segments, and the bursts of segments up to about 3 s after it. A camera
    // that sends in real time never has that much waiting (LiveDelay keeps
    // its delay to what it needs); what it sends at once after a stall
    // delays it by this much at most, for a second or two.
    static constexpr double liveDelayBoundSeconds = 4.0;

    struct SeekRequest
    {
        double seconds;
        int seekCount; // the pictures made from the new position carry it
    };

    // Worker side. Queues `frame`; with `waitForRoom`, first waits until the
    // GUI side has taken the picture waiting. A picture made before the last
    // seek was asked for is let go. False once closed.
    bool post(TimedFrame frame, bool waitForRoom);
    // The newest seek asked for since the last call, if any.
    std::optional<SeekRequest> takeSeekRequest();
    // After the end of the stream: waits for a seek (true) or close() (false).
    bool waitForSeekRequest();
    // No picture follows; `error` is empty at a normal end.
    void endStream(const QString& error);

    // GUI side. Takes the oldest waiting picture.
    bool take(TimedFrame& frame);
    bool hasFrame() const;
    // How long `shown` (the picture before the waiting ones) stays up before
    // the oldest waiting picture is due; none while none waits.
    std::optional<double> secondsBeforeNext(const TimedFrame& shown) const;
    // True once the stream ended and its last picture was taken.
    bool hasEnded(QString* error) const;
    // Pictures let go for being too far behind since the last call.
    int takeDroppedCount();
    // Asks the worker to go on from `seconds`, after the end of the stream
    // too; the pictures waiting are of the old position and go (they are not
    // counted as dropped).
    void requestSeek(double seconds);
    // Refuses further pictures and releases a worker waiting for room.
    void close();

    // Pictures the GUI side dropped after they were made, however, so that
    // the worker learns it makes more than can be shown; from the GUI side.
    void reportDropped(int pictures) { m_reportedDrops.fetch_add(pictures, std::memory_order_relaxed); }
    // Worker side: those reported since the last call.
    int takeReportedDrops() { return m_reportedDrops.exchange(0, std::memory_order_relaxed); }

Q_SIGNALS:
    // Sent from the posting thread when the queue stops being empty or the stream ends.
    void changed();

private:
    // Takes the oldest waiting picture out of the queue; there is one.
    TimedFrame takeOldest();

    // Standard locks rather than QMutex, so that thread checkers see them.
    mutable std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    ReusingQueue<TimedFrame> m_waiting;
    double m_waitingSeconds = 0.0; // from the oldest waiting picture to the newest, in play time
    std::optional<double> m_seekSeconds;
    int m_seekCount = 0;
    QString m_endError;
    int m_dropped = 0;
    bool m_ended = false;
    bool m_closed = false;
    std::atomic<int> m_reportedDrops{0};
};
