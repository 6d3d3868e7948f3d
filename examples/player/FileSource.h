#pragma once

#include "FfmpegSupport.h"
#include "FrameSource.h"

// Demuxes and decodes the best video stream of a file with FFmpeg.
class FileSource : public FrameSource
{
public:
    explicit FileSource(const QString& path);

    // Opens the file and decodes its first picture, so that a file FFmpeg
    // cannot play is refused here, before any window exists.
    bool open();

    bool read(SourceFrame& frame) override;
    bool rewind() override;
    QString errorString() const override;

private:
    bool fail(const QString& message);
    bool decodeNext();
    bool feedDecoder();
    double presentationSeconds();

    QString m_path;
    QString m_error;
    FormatContextPtr m_format;
    CodecContextPtr m_decoder;
    PacketPtr m_packet{av_packet_alloc()};
    FramePtr m_picture{av_frame_alloc()};
    int m_streamIndex = -1;
    AVRational m_timeBase{0, 1};
    double m_frameDuration = 0.0;
    double m_lastSeconds = 0.0;
    bool m_inputDrained = false; // the decoder was told that no packet follows
    bool m_firstPending = false; // open() decoded a picture that read() has not handed out
};
