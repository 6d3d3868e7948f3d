#include "source/FfmpegDemuxer.h"

#include "inputs/NetworkAddress.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <utility>

namespace {

// The clockwise turn a display matrix asks for, in quarter turns as degrees.
int clockwiseRotationOf(const AVStream& stream)
{
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    // The matrix angle is counter-clockwise.
    const double degrees = -av_display_rotation_get(matrix);
    if (std::isnan(degrees))
        return 0;
    const int quarterTurns = int(std::lround(degrees / 90.0));
    return ((quarterTurns % 4) + 4) % 4 * 90;
}

// A camera that does not answer within this is not there.
constexpr int openWaitMilliseconds = 5000;
// A stream that sends nothing for this long has stalled.
constexpr int readWaitMilliseconds = 3000;

// Small probing, so that a live picture shows soon after it was sent; the
// socket timeouts back up the interrupt callback's limits. No "nobuffer":
// it throws away the packets read while probing, the stream's first key
// frame among them, and the first picture then waits for the next one (a
// whole GOP, 1 s on the test sender; 110 ms with the packets kept).
bool listsVideo(const AVFormatContext& format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return true;
    return false;
}

AVDictionary* networkOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", "8192", 0);
    av_dict_set(&options, "analyzeduration", "200000", 0);
    av_dict_set_int(&options, "rw_timeout", qint64(readWaitMilliseconds) * 1000, 0);
    av_dict_set_int(&options, "timeout", qint64(readWaitMilliseconds) * 1000, 0);
    return options;
}

} // namespace

FfmpegDemuxer::FfmpegDemuxer(const QByteArray& path, DemuxerOptions options, const QString& displayName)
    : m_path(path)
    , m_options(std::move(options))
    , m_displayName(displayName)
    , m_network(isNetworkAddress(path))
{
}

bool FfmpegDemuxer::isOnDemand() const
{
    if (!m_format)
        return false;
    // HLS and DASH demuxers set a duration only for a playlist that is complete.
    return (m_format->pb && (m_format->pb->seekable & AVIO_SEEKABLE_NORMAL))
        || (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0);
}

// Called by FFmpeg, on the reading thread, about every 100 ms while it waits on input.
int FfmpegDemuxer::interruptCallback(void* self)
{
    auto* demuxer = static_cast<FfmpegDemuxer*>(self);
    if (demuxer->m_interrupted.load())
        return 1;
    if (demuxer->m_waitLimitMilliseconds > 0 && demuxer->m_waitClock.elapsed() > demuxer->m_waitLimitMilliseconds) {
        demuxer->m_timedOut = true;
        return 1;
    }
    return 0;
}

void FfmpegDemuxer::allowWaiting(int milliseconds)
{
    m_waitLimitMilliseconds = m_network ? milliseconds : 0;
    m_waitClock.start();
    m_timedOut = false;
}

QString FfmpegDemuxer::failureText(int errorCode) const
{
    if (m_timedOut)
        return QStringLiteral("nothing came for %1 s").arg(double(m_waitLimitMilliseconds) / 1000.0);
    if (m_interrupted.load())
        return QStringLiteral("stopped");
    return ffmpegErrorText(errorCode);
}

bool FfmpegDemuxer::fail(const QString& message, Trouble trouble)
{
    m_error = message;
    m_trouble = trouble;
    return false;
}

bool FfmpegDemuxer::failWith(const QString& message, int errorCode)
{
    return fail(message, troubleOfFfmpegError(errorCode, m_timedOut));
}

bool FfmpegDemuxer::open()
{
    m_format.reset();
    m_codec = nullptr;

    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return fail(QStringLiteral("out of memory"), Trouble::Other);
    // Quitting never waits on a blocked read, and a stalled stream is given up.
    format->interrupt_callback = {&FfmpegDemuxer::interruptCallback, this};
    AVDictionary* options = m_network ? networkOptions() : nullptr;
    for (const auto& [key, value] : m_options)
        av_dict_set(&options, key.constData(), value.constData(), 0);
    allowWaiting(openWaitMilliseconds);
    int result = avformat_open_input(&format, m_path.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result == AVERROR(ENOENT))
        return failWith(QStringLiteral("cannot open '%1': no such file").arg(m_displayName), result);
    if (result < 0)
        return failWith(QStringLiteral("cannot open '%1': %2").arg(m_displayName, failureText(result)), result);
    m_format.reset(format);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        const QString message =
            QStringLiteral("cannot read the streams of '%1': %2").arg(m_displayName, failureText(result));
        // The container names a video stream and the data was refused, not lost: the video
        // itself does not decode (damaged or garbled), which a reconnect does not mend.
        if ((result == AVERROR_INVALIDDATA || result == AVERROR(EINVAL)) && !m_timedOut && listsVideo(*format))
            return fail(message, Trouble::DecodeFailed);
        return failWith(message, result);
    }

    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex == AVERROR_STREAM_NOT_FOUND)
        return fail(QStringLiteral("'%1' has no video stream").arg(m_displayName), Trouble::NoVideo);
    if (m_streamIndex < 0 || !codec)
        return fail(QStringLiteral("no decoder for the video stream of '%1'").arg(m_displayName),
                    Trouble::DecodeFailed);
    m_codec = codec;

    m_hasSound = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    AVStream* stream = format->streams[m_streamIndex];
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    m_frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    m_clockwiseRotation = clockwiseRotationOf(*stream);
    return true;
}

FfmpegDemuxer::Read FfmpegDemuxer::readVideoPacket(AVPacket& packet)
{
    for (;;) {
        allowWaiting(readWaitMilliseconds);
        const int result = av_read_frame(m_format.get(), &packet);
        if (result < 0 && (m_interrupted.load() || m_timedOut)) {
            failWith(QStringLiteral("cannot read '%1': %2").arg(m_displayName, failureText(result)), result);
            return Read::Failed;
        }
        if (result == AVERROR_EOF || (result < 0 && m_format->pb && avio_feof(m_format->pb)))
            return Read::End;
        if (result < 0) {
            failWith(QStringLiteral("cannot read '%1': %2").arg(m_displayName, ffmpegErrorText(result)), result);
            return Read::Failed;
        }
        if (packet.stream_index == m_streamIndex)
            return Read::Packet;
        av_packet_unref(&packet);
    }
}

bool FfmpegDemuxer::seekBefore(int64_t timestamp)
{
    return m_format && av_seek_frame(m_format.get(), m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

double FfmpegDemuxer::sampleAspectRatio(AVFrame& picture) const
{
    const AVRational ratio = av_guess_sample_aspect_ratio(m_format.get(), m_format->streams[m_streamIndex], &picture);
    return ratio.num > 0 && ratio.den > 0 ? av_q2d(ratio) : 1.0;
}
