#pragma once

#include "base/FfmpegLog.h"
#include "source/FfmpegSource.h"
#include "source/FrameSource.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// A URL opened on the reading thread, so that a camera that never answers
// blocks nothing else. A live stream that ends or breaks is opened again after
// a delay that starts at half a second and doubles up to five while the
// failures go on, and its last picture stays up meanwhile; only a stream that
// played for 10 s starts the delays afresh. A refusal (nothing listens there yet) is
// answered at once and costs the other side nothing, so it is tried again at
// the starting delay: a restarted sender plays again within half a second of
// being back. A URL that turns out to play on demand (a file served over
// HTTP, a complete HLS or DASH playlist) plays as a file does. Each change of
// its link goes to stderr as one line naming the trouble, FFmpeg's own lines
// for it folded in: a failure that goes on prints nothing more.
class ReconnectingSource : public FrameSource
{
public:
    // `options` go to FFmpeg each time the URL is opened; each stream's decoder
    // takes its threads from `threads`.
    ReconnectingSource(const QByteArray& url, DemuxerOptions options = {}, ThreadBudget threads = {});
    ~ReconnectingSource() override;

    bool read(SourceFrame& frame) override;
    bool rewind() override;
    bool seek(double seconds) override;
    QString errorString() const override;
    int decodeErrorCount() const override;
    void interrupt() override;
    bool isLive() const override;
    LinkStatus linkStatus() const override;
    int reconnectCount() const override;
    void setInSight(bool inSight) override;
    // Kept for the streams opened later too.
    void setDecodeSkip(DecodeSkip skip) override;
    int skippedCount() const override;

private:
    // False, with why in `trouble`, if it cannot connect.
    bool connect(HeldFfmpegLog& ffmpegLog, Trouble& trouble);
    void disconnect();
    // Waits before the next attempt: the starting delay after a refusal,
    // otherwise one that doubles with each failure in a row.
    void waitBeforeRetry(Trouble trouble);
    void setStatus(LinkState state, Trouble trouble, const QString& detail);
    void setNextAttempt(qint64 nanoseconds);

    QByteArray m_url;
    DemuxerOptions m_options;
    ThreadBudget m_threads;
    QString m_displayName;
    QString m_error;
    // Replaced on the reading thread, interrupted from any: guarded by m_streamMutex.
    std::unique_ptr<FfmpegSource> m_stream;
    mutable std::mutex m_streamMutex;
    std::condition_variable m_interruptedSignal;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_live{true};
    std::atomic<bool> m_inSight{true};
    LinkStatus m_status{LinkState::Connecting, Trouble::None, 1, 0}; // guarded by m_statusMutex
    mutable std::mutex m_statusMutex;
    int m_attempt = 1; // of the attempt under way or next; 0 while playing
    std::atomic<int> m_reconnects{0};
    std::atomic<int> m_earlierDecodeErrors{0};
    std::atomic<int> m_earlierSkipped{0};
    DecodeSkip m_decodeSkip = DecodeSkip::None; // guarded by m_streamMutex
    qint64 m_connectedNanoseconds = 0; // steady clock
    double m_firstSeconds = -1.0;      // of this connection's first picture
    int m_failuresInARow = 0;
    bool m_everPlayed = false;
};
