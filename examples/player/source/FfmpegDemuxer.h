#pragma once

#include "base/FfmpegSupport.h"
#include "inputs/DemuxerOptions.h"
#include "source/Trouble.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <atomic>

// Opens a file or URL with FFmpeg and reads the packets of its best video
// stream. On a network input every call that waits gives up after a limit;
// interrupt() makes a waiting call give up at once, from any thread.
class FfmpegDemuxer
{
public:
    // `path` is handed to FFmpeg byte for byte; `options` go to FFmpeg as it
    // opens it, over the player's own; messages name the input `displayName`.
    FfmpegDemuxer(const QByteArray& path, DemuxerOptions options, const QString& displayName);

    // Opens the input (again, if it was open) and finds its video stream and
    // a decoder for it; false with errorString() if it cannot.
    bool open();

    enum class Read { Packet, End, Failed };
    // Fills `packet` with the next packet of the video stream; End once the
    // input has no more, Failed (with errorString()) on an error.
    Read readVideoPacket(AVPacket& packet);
    // To the key frame at or before `timestamp`, in the video stream's time base.
    bool seekBefore(int64_t timestamp);

    // From any thread: the call that waits gives up, and so does every later one.
    void interrupt() { m_interrupted.store(true); }
    bool isInterrupted() const { return m_interrupted.load(); }

    QString errorString() const { return m_error; }
    // What the last failure was, from FFmpeg's error code.
    Trouble trouble() const { return m_trouble; }

    // The input's facts, known once open.
    bool isNetwork() const { return m_network; }
    // Whether the input plays from a position, as a file does, rather than
    // live: it seeks, or it has a length (a complete HLS or DASH playlist, a
    // file served over HTTP without ranges). A live input has neither: it
    // sends in real time, for as long as it goes on.
    bool isOnDemand() const;
    const AVStream& videoStream() const { return *m_format->streams[m_streamIndex]; }
    const AVCodec& videoCodec() const { return *m_codec; }
    double frameDuration() const { return m_frameDuration; }
    int clockwiseRotation() const { return m_clockwiseRotation; }
    // The file has a sound stream, which the player does not play.
    bool hasSound() const { return m_hasSound; }
    // How many times as wide as tall a sample of `picture` is meant to be seen.
    double sampleAspectRatio(AVFrame& picture) const;

private:
    static int interruptCallback(void* self);
    // FFmpeg calls that wait on a network input give up after `milliseconds`.
    void allowWaiting(int milliseconds);
    QString failureText(int errorCode) const;
    bool fail(const QString& message, Trouble trouble);
    // A failure of an FFmpeg call that returned `errorCode`.
    bool failWith(const QString& message, int errorCode);

    QByteArray m_path;
    DemuxerOptions m_options;
    QString m_displayName;
    bool m_network;
    QString m_error;
    Trouble m_trouble = Trouble::None;
    std::atomic<bool> m_interrupted{false};
    QElapsedTimer m_waitClock; // since the last FFmpeg call that may wait began
    qint64 m_waitLimitMilliseconds = 0;
    bool m_timedOut = false;
    FormatContextPtr m_format;
    const AVCodec* m_codec = nullptr;
    int m_streamIndex = -1;
    double m_frameDuration = 0.0;
    int m_clockwiseRotation = 0;
    bool m_hasSound = false;
};
