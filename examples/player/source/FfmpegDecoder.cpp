#include "source/FfmpegDecoder.h"

#include <QSize>

namespace {

bool isDamagedData(int errorCode)
{
    return errorCode == AVERROR_INVALIDDATA;
}

} // namespace

FfmpegDecoder::FfmpegDecoder(const QString& displayName, ThreadBudget threads)
    : m_displayName(displayName)
    , m_threads(threads)
{
}

bool FfmpegDecoder::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool FfmpegDecoder::open(const Stream& stream)
{
    m_inputDrained = false;
    m_live = stream.live;
    m_context.reset(avcodec_alloc_context3(stream.codec));
    if (!m_context)
        return fail(QStringLiteral("out of memory"));
    int result = avcodec_parameters_to_context(m_context.get(), stream.parameters);
    // Threads across frames and within them, as many as the budget gives a
    // picture of this size: a single thread cannot keep up with 1080p60
    // H.264, and more than needed only cost hand-offs.
    m_context->thread_count = m_threads.decoderThreads(QSize(stream.parameters->width, stream.parameters->height));
    // Frame threads hold back a picture per thread; a live picture is worth most when it is new.
    m_context->thread_type = stream.network ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (result >= 0)
        result = avcodec_open2(m_context.get(), stream.codec, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot open the %1 decoder for '%2': %3")
                        .arg(QString::fromUtf8(stream.codec->name), m_displayName, ffmpegErrorText(result)));
    return true;
}

// A live stream out of sight keeps its connection and reads on, so that the
// sender sees no stall and nothing piles up, but costs no decoding. Back in
// sight, the pictures before the next key frame could not be decoded whole.
FfmpegDecoder::Fed FfmpegDecoder::send(const AVPacket& packet)
{
    Fed taken = Fed::Taken;
    if (m_live && !m_inSight.load()) {
        m_awaitingKeyFrame = true;
        return Fed::PassedOver;
    }
    if (m_awaitingKeyFrame) {
        if (!(packet.flags & AV_PKT_FLAG_KEY))
            return Fed::PassedOver;
        flush();
        m_awaitingKeyFrame = false;
        taken = Fed::ResumedAfterGap;
    }
    const int result = avcodec_send_packet(m_context.get(), &packet);
    if (isDamagedData(result))
        countDecodeError();
    else if (result < 0) {
        fail(QStringLiteral("cannot decode '%1': %2").arg(m_displayName, ffmpegErrorText(result)));
        return Fed::Failed;
    }
    return taken;
}

void FfmpegDecoder::sendEnd()
{
    m_inputDrained = true;
    avcodec_send_packet(m_context.get(), nullptr);
}

FfmpegDecoder::Received FfmpegDecoder::receive(AVFrame& picture)
{
    for (;;) {
        const int result = avcodec_receive_frame(m_context.get(), &picture);
        if (result == 0) {
            // FFmpeg hands out concealed pictures too; they play, but count as damage.
            if (picture.decode_error_flags != 0 || (picture.flags & AV_FRAME_FLAG_CORRUPT))
                countDecodeError();
            return Received::Picture;
        }
        if (result == AVERROR_EOF)
            return Received::End;
        if (isDamagedData(result)) {
            countDecodeError();
            continue;
        }
        if (result != AVERROR(EAGAIN)) {
            fail(QStringLiteral("cannot decode '%1': %2").arg(m_displayName, ffmpegErrorText(result)));
            return Received::Failed;
        }
        // A decoder that still wants input after the end marker would keep the caller feeding nothing.
        return m_inputDrained ? Received::End : Received::NeedsPacket;
    }
}

void FfmpegDecoder::flush()
{
    avcodec_flush_buffers(m_context.get());
    m_inputDrained = false;
}
