#pragma once

#include "base/FfmpegSupport.h"
#include "base/ThreadBudget.h"
#include "inputs/DemuxerOptions.h"
#include "source/FfmpegDecoder.h"
#include "source/FfmpegDemuxer.h"
#include "source/FrameSource.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>

// The pictures of the best video stream of a file or of any URL FFmpeg opens
// (tcp://, rtsp://, ...), an FfmpegDemuxer feeding an FfmpegDecoder: one
// open, no reconnecting; a live input is wrapped in a ReconnectingSource.
class FfmpegSource : public FrameSource
{
public:
    // `path` is handed to FFmpeg byte for byte, so that names in any encoding
    // open; `options` go to FFmpeg as it opens it, over the player's own;
    // the decoder takes its threads from `threads`.
    explicit FfmpegSource(const QByteArray& path, DemuxerOptions options = {}, ThreadBudget threads = {});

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
    void setDecodeSkip(DecodeSkip skip) override { m_decoder.setSkip(skip); }
    int skippedCount() const override { return m_decoder.skippedCount(); }

    // Whether the input plays on demand, as a file does, rather than live
    // (FfmpegDemuxer::isOnDemand); known once open.
    bool isOnDemand() const { return m_demuxer.isOnDemand(); }
    // What the last failure was: why the source has no pictures.
    Trouble trouble() const { return m_trouble; }
    // The file has a sound stream, which the player does not play.
    bool hasSound() const { return m_demuxer.hasSound(); }

private:
    bool fail(const QString& message, Trouble trouble);
    bool openStream();
    // Out of sight, waits until back in sight; false when interrupted meanwhile.
    bool waitUntilInSight();
    bool decodeNext();
    // Hands the decoder the next packet it takes, or the end-of-input marker
    // once the input has no more.
    bool feedDecoder();
    double presentationSeconds();

    QString m_displayName; // the path as messages show it
    FfmpegDemuxer m_demuxer;
    FfmpegDecoder m_decoder;
    QString m_error;
    Trouble m_trouble = Trouble::None;
    PacketPtr m_packet{av_packet_alloc()};
    FramePtr m_picture{av_frame_alloc()};
    double m_lastSeconds = 0.0;
    bool m_firstPending = false; // openStream() decoded a picture that read() has not handed out
    // Guard the waits for sight and the interrupt that ends them.
    std::mutex m_sightMutex;
    std::condition_variable m_sightChanged;
    bool m_afterGap = false; // the next picture read() hands out follows a gap
};
