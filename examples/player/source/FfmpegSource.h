#pragma once

#include "inputs/DemuxerOptions.h"
#include "base/FfmpegSupport.h"
#include "source/FrameSource.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Demuxes and decodes, with FFmpeg, the best video stream of a file or of any
// URL FFmpeg opens (tcp://, rtsp://, ...): one open, no reconnecting; a live
// input is wrapped in a ReconnectingSource.
class FfmpegSource : public FrameSource
{
public:
    // `path` is handed to FFmpeg byte for byte, so that names in any encoding
    // open; `options` go to FFmpeg as it opens it, over the player's own.
    explicit FfmpegSource(const QByteArray& path, DemuxerOptions options = {});

    // Opens the file and decodes its first picture, so that a file FFmpeg
    // cannot play is refused here, before any window exists.
    bool open();

    bool read(SourceFrame& frame) override;
    // Seeks to the start, or opens the file again where it cannot seek (raw
    // elementary streams).
    bool rewind() override;
    // To the picture at or after `seconds`, decoding from the key frame before it.
    bool seek(double seconds) override;
    QString errorString() const override;
    int decodeErrorCount() const override;
    void interrupt() override;
    void setInSight(bool inSight) override;

    // Whether the input plays from a position, as a file does, rather than
    // live: it seeks, or it has a length (a complete HLS or DASH playlist, a
    // file served over HTTP without ranges); known once open. A live input
    // has neither: it sends in real time, for as long as it goes on.
    bool isOnDemand() const;
    // The last failure was a refusal: the host answered that nothing listens there.
    bool wasRefused() const { return m_lastErrorCode == AVERROR(ECONNREFUSED); }
    // The file has a sound stream, which the player does not play.
    bool hasSound() const { return m_hasSound; }

private:
    static int interruptCallback(void* self);
    // FFmpeg calls that wait on a network input give up after `milliseconds`.
    void allowWaiting(int milliseconds);
    QString failureText(int errorCode) const;
    bool fail(const QString& message);
    bool openStream();
    // Out of sight, waits until back in sight; false when interrupted meanwhile.
    bool waitUntilInSight();
    bool decodeNext();
    bool feedDecoder();
    // Whether the video packet just read goes to the decoder: not while out
    // of sight, and after that not before the next key frame.
    bool decodesVideoPacket();
    void countDecodeError();
    double presentationSeconds();

    QByteArray m_path;
    DemuxerOptions m_options;
    QString m_displayName; // the path as messages show it
    QString m_error;
    int m_lastErrorCode = 0;
    bool m_network;
    std::atomic<bool> m_interrupted{false};
    QElapsedTimer m_waitClock; // since the last FFmpeg call that may wait began
    qint64 m_waitLimitMilliseconds = 0;
    bool m_timedOut = false;
    FormatContextPtr m_format;
    CodecContextPtr m_decoder;
    PacketPtr m_packet{av_packet_alloc()};
    FramePtr m_picture{av_frame_alloc()};
    int m_streamIndex = -1;
    AVRational m_timeBase{0, 1};
    double m_frameDuration = 0.0;
    double m_lastSeconds = 0.0;
    int m_clockwiseRotation = 0;
    std::atomic<int> m_decodeErrors{0};
    bool m_hasSound = false;
    bool m_inputDrained = false; // the decoder was told that no packet follows
    bool m_firstPending = false; // openStream() decoded a picture that read() has not handed out
    std::atomic<bool> m_inSight{true};
    std::mutex m_sightMutex;
    std::condition_variable m_sightChanged;
    bool m_awaitingKeyFrame = false; // live: packets were passed over out of sight
    bool m_afterGap = false;         // the next picture read() hands out follows a gap
};
