#pragma once

#include "TimedFrame.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

// The one-slot hand-off from the decode worker to the GUI thread. The newest
// picture wins: one posted over a picture not yet taken replaces it, and the
// replaced picture counts as dropped.
class FrameMailbox : public QObject
{
    Q_OBJECT

public:
    // Worker side. Puts `frame` in the slot; with `waitForRoom`, first waits
    // until the GUI side has taken the previous one. False once closed.
    bool post(TimedFrame frame, bool waitForRoom);
    // No picture follows; `error` is empty at a normal end.
    void endStream(const QString& error);

    // GUI side.
    bool take(TimedFrame& frame);
    bool hasFrame() const;
    // True once the stream ended and its last picture was taken.
    bool hasEnded(QString* error) const;
    // Pictures replaced since the last call.
    int takeReplacedCount();
    // Refuses further pictures and releases a worker waiting for room.
    void close();

Q_SIGNALS:
    // Sent from the posting thread when the slot stops being empty or the stream ends.
    void changed();

private:
    // Standard locks rather than QMutex, so that thread checkers see them.
    mutable std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    std::optional<TimedFrame> m_slot;
    QString m_endError;
    int m_replaced = 0;
    bool m_ended = false;
    bool m_closed = false;
};
