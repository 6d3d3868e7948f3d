#pragma once

#include "playback/TimedFrame.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// The one-slot hand-off from the decode worker to the GUI thread. The newest
// picture wins: one posted over a picture not yet taken replaces it, and the
// replaced picture counts as dropped. Seek requests go the other way.
class FrameMailbox : public QObject
{
    Q_OBJECT

public:
    struct SeekRequest
    {
        double seconds;
        int seekCount; // the pictures made from the new position carry it
    };

    // Worker side. Puts `frame` in the slot; with `waitForRoom`, first waits
    // until the GUI side has taken the previous one. A picture made before the
    // last seek was asked for is let go. False once closed.
    bool post(TimedFrame frame, bool waitForRoom);
    // The newest seek asked for since the last call, if any.
    std::optional<SeekRequest> takeSeekRequest();
    // After the end of the stream: waits for a seek (true) or close() (false).
    bool waitForSeekRequest();
    // No picture follows; `error` is empty at a normal end.
    void endStream(const QString& error);

    // GUI side.
    bool take(TimedFrame& frame);
    bool hasFrame() const;
    // True once the stream ended and its last picture was taken.
    bool hasEnded(QString* error) const;
    // Pictures replaced since the last call.
    int takeReplacedCount();
    // Asks the worker to go on from `seconds`, after the end of the stream
    // too; the picture waiting in the slot is of the old position and goes
    // (it is not counted as dropped).
    void requestSeek(double seconds);
    // Refuses further pictures and releases a worker waiting for room.
    void close();

    // Pictures the GUI side dropped after they were made, however, so that
    // the worker learns it makes more than can be shown; from the GUI side.
    void reportDropped(int pictures) { m_reportedDrops.fetch_add(pictures, std::memory_order_relaxed); }
    // Worker side: those reported since the last call.
    int takeReportedDrops() { return m_reportedDrops.exchange(0, std::memory_order_relaxed); }

Q_SIGNALS:
    // Sent from the posting thread when the slot stops being empty or the stream ends.
    void changed();

private:
    // Standard locks rather than QMutex, so that thread checkers see them.
    mutable std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    std::optional<TimedFrame> m_slot;
    std::optional<double> m_seekSeconds;
    int m_seekCount = 0;
    QString m_endError;
    int m_replaced = 0;
    bool m_ended = false;
    bool m_closed = false;
    std::atomic<int> m_reportedDrops{0};
};
