#include "source/FfmpegDecoder.h"

#include <QSize>

#include <algorithm>

namespace {

bool isDamagedData(int errorCode)
{
    return errorCode == AVERROR_INVALIDDATA;
}

AVDiscard discardFor(DecodeSkip skip)
{
    switch (skip) {
    case DecodeSkip::None:
        return AVDISCARD_DEFAULT;
    case DecodeSkip::NonReference:
        return AVDISCARD_NONREF;
    case DecodeSkip::AllButKey:
        return AVDISCARD_NONKEY;
    }
    return AVDISCARD_DEFAULT;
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
    m_keyFrameInterval = 0;
    m_packetsSinceKeyFrame = -1;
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
    m_skippableTimestamps.clear();
    // A new stream starts at a key frame, where any skip may take effect.
    applySkip(m_wantedSkip);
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
    countKeyFrameInterval(packet);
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
    if (m_skip == DecodeSkip::AllButKey) {
        if (!(packet.flags & AV_PKT_FLAG_KEY)) {
            countSkipped(1);
            return Fed::PassedOver;
        }
        applySkip(m_wantedSkip);
    }
    if (m_skip == DecodeSkip::NonReference && packet.pts != AV_NOPTS_VALUE)
        rememberSkippable(packet.pts);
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
            if (picture.pts != AV_NOPTS_VALUE)
                settleSkippable(picture.pts);
            // FFmpeg hands out concealed pictures too; they play, but count as damage.
            if (picture.decode_error_flags != 0 || (picture.flags & AV_FRAME_FLAG_CORRUPT))
                countDecodeError();
            return Received::Picture;
        }
        if (result == AVERROR_EOF) {
            countSkipped(int(m_skippableTimestamps.size()));
            m_skippableTimestamps.clear();
            return Received::End;
        }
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
    // What was in flight is let go for the seek, not passed over for load.
    m_skippableTimestamps.clear();
    m_inputDrained = false;
}

void FfmpegDecoder::countKeyFrameInterval(const AVPacket& packet)
{
    if (packet.flags & AV_PKT_FLAG_KEY) {
        if (m_packetsSinceKeyFrame > 0)
            m_keyFrameInterval = m_packetsSinceKeyFrame;
        m_packetsSinceKeyFrame = 1;
    } else if (m_packetsSinceKeyFrame > 0) {
        ++m_packetsSinceKeyFrame;
    }
}

void FfmpegDecoder::setSkip(DecodeSkip skip)
{
    // Key frames alone show one picture a key frame interval: worth it where
    // that is about what a late tile shows anyway (two of 25), and far worse
    // where a key frame comes every few seconds, as in most files. There
    // skipping goes no further than the non-reference frames.
    constexpr int longestKeyFrameInterval = 12;
    if (skip == DecodeSkip::AllButKey && (m_keyFrameInterval == 0 || m_keyFrameInterval > longestKeyFrameInterval))
        skip = DecodeSkip::NonReference;
    m_wantedSkip = skip;
    // Out of all but key frames, the references the next pictures need were
    // not decoded: send() changes over at the next key frame.
    if (m_skip != DecodeSkip::AllButKey || skip == DecodeSkip::AllButKey)
        applySkip(skip);
}

void FfmpegDecoder::applySkip(DecodeSkip skip)
{
    m_skip = skip;
    if (m_context)
        m_context->skip_frame = discardFor(skip);
}

void FfmpegDecoder::rememberSkippable(int64_t timestamp)
{
    const auto at = std::lower_bound(m_skippableTimestamps.begin(), m_skippableTimestamps.end(), timestamp);
    if (at == m_skippableTimestamps.end() || *at != timestamp)
        m_skippableTimestamps.insert(at, timestamp);
}

void FfmpegDecoder::settleSkippable(int64_t timestamp)
{
    const auto before = std::lower_bound(m_skippableTimestamps.begin(), m_skippableTimestamps.end(), timestamp);
    countSkipped(int(before - m_skippableTimestamps.begin()));
    const bool came = before != m_skippableTimestamps.end() && *before == timestamp;
    m_skippableTimestamps.erase(m_skippableTimestamps.begin(), came ? before + 1 : before);
}
