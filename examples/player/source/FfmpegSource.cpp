#include "source/FfmpegSource.h"

#include "inputs/InputName.h"
#include "inputs/NetworkAddress.h"
#include "playback/ThreadBudget.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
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

bool isDamagedData(int errorCode)
{
    return errorCode == AVERROR_INVALIDDATA;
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

FfmpegSource::FfmpegSource(const QByteArray& path, DemuxerOptions options)
    : m_path(path)
    , m_options(std::move(options))
    , m_displayName(inputDisplayName(path))
    , m_network(isNetworkAddress(path))
{
}

void FfmpegSource::interrupt()
{
    const std::lock_guard<std::mutex> lock(m_sightMutex);
    m_interrupted.store(true);
    m_sightChanged.notify_all();
}

void FfmpegSource::setInSight(bool inSight)
{
    const std::lock_guard<std::mutex> lock(m_sightMutex);
    m_inSight.store(inSight);
    m_sightChanged.notify_all();
}

// A file (or any input that seeks) holds still out of sight, as if paused.
bool FfmpegSource::waitUntilInSight()
{
    if (m_inSight.load())
        return true;
    std::unique_lock<std::mutex> lock(m_sightMutex);
    m_sightChanged.wait(lock, [this] { return m_inSight.load() || m_interrupted.load(); });
    if (m_interrupted.load())
        return fail(QStringLiteral("cannot read '%1': stopped").arg(m_displayName));
    m_afterGap = true;
    return true;
}

bool FfmpegSource::isOnDemand() const
{
    if (!m_format)
        return false;
    // HLS and DASH demuxers set a duration only for a playlist that is complete.
    return (m_format->pb && (m_format->pb->seekable & AVIO_SEEKABLE_NORMAL))
        || (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0);
}

// Called by FFmpeg, on the reading thread, about every 100 ms while it waits on input.
int FfmpegSource::interruptCallback(void* self)
{
    auto* source = static_cast<FfmpegSource*>(self);
    if (source->m_interrupted.load())
        return 1;
    if (source->m_waitLimitMilliseconds > 0 && source->m_waitClock.elapsed() > source->m_waitLimitMilliseconds) {
        source->m_timedOut = true;
        return 1;
    }
    return 0;
}

void FfmpegSource::allowWaiting(int milliseconds)
{
    m_waitLimitMilliseconds = m_network ? milliseconds : 0;
    m_waitClock.start();
    m_timedOut = false;
}

QString FfmpegSource::failureText(int errorCode) const
{
    if (m_timedOut)
        return QStringLiteral("nothing came for %1 s").arg(double(m_waitLimitMilliseconds) / 1000.0);
    if (m_interrupted.load())
        return QStringLiteral("stopped");
    return ffmpegErrorText(errorCode);
}

bool FfmpegSource::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool FfmpegSource::open()
{
    return openStream();
}

bool FfmpegSource::openStream()
{
    m_format.reset();
    m_decoder.reset();
    m_inputDrained = false;
    m_firstPending = false;

    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return fail(QStringLiteral("out of memory"));
    // Quitting never waits on a blocked read, and a stalled stream is given up.
    format->interrupt_callback = {&FfmpegSource::interruptCallback, this};
    AVDictionary* options = m_network ? networkOptions() : nullptr;
    for (const auto& [key, value] : m_options)
        av_dict_set(&options, key.constData(), value.constData(), 0);
    allowWaiting(openWaitMilliseconds);
    int result = avformat_open_input(&format, m_path.constData(), nullptr, &options);
    av_dict_free(&options);
    m_lastErrorCode = result;
    if (result == AVERROR(ENOENT))
        return fail(QStringLiteral("cannot open '%1': no such file").arg(m_displayName));
    if (result < 0)
        return fail(QStringLiteral("cannot open '%1': %2").arg(m_displayName, failureText(result)));
    m_format.reset(format);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot read the streams of '%1': %2").arg(m_displayName, failureText(result)));

    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex == AVERROR_STREAM_NOT_FOUND)
        return fail(QStringLiteral("'%1' has no video stream").arg(m_displayName));
    if (m_streamIndex < 0 || !codec)
        return fail(QStringLiteral("no decoder for the video stream of '%1'").arg(m_displayName));

    m_hasSound = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    AVStream* stream = format->streams[m_streamIndex];
    m_timeBase = stream->time_base;
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    m_frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    m_clockwiseRotation = clockwiseRotationOf(*stream);

    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder)
        return fail(QStringLiteral("out of memory"));
    result = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar);
    // Threads across frames and within them, as many as the process's budget
    // gives a picture of this size: a single thread cannot keep up with
    // 1080p60 H.264, and more than needed only cost hand-offs.
    m_decoder->thread_count =
        ThreadBudget::process().decoderThreads(QSize(stream->codecpar->width, stream->codecpar->height));
    // Frame threads hold back a picture per thread; a live picture is worth most when it is new.
    m_decoder->thread_type = m_network ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (result >= 0)
        result = avcodec_open2(m_decoder.get(), codec, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot open the %1 decoder for '%2': %3")
                        .arg(QString::fromUtf8(codec->name), m_displayName, ffmpegErrorText(result)));

    if (!decodeNext()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("'%1' holds no decodable video frame").arg(m_displayName);
        return false;
    }
    m_firstPending = true;
    return true;
}

bool FfmpegSource::read(SourceFrame& frame)
{
    if (m_firstPending)
        m_firstPending = false;
    else if ((isOnDemand() && !waitUntilInSight()) || !decodeNext())
        return false;
    frame.afterGap = std::exchange(m_afterGap, false);
    frame.picture = m_picture.get();
    frame.presentationSeconds = presentationSeconds();
    frame.durationSeconds = m_frameDuration;
    frame.clockwiseRotation = m_clockwiseRotation;
    const AVRational sampleAspect =
        av_guess_sample_aspect_ratio(m_format.get(), m_format->streams[m_streamIndex], m_picture.get());
    frame.sampleAspectRatio = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
    return true;
}

bool FfmpegSource::rewind()
{
    m_firstPending = false;
    if (av_seek_frame(m_format.get(), m_streamIndex, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(m_decoder.get());
        m_inputDrained = false;
        return true;
    }
    // Raw elementary streams have no index to seek in; reading them from the start again is the way back.
    if (openStream())
        return true;
    m_error = QStringLiteral("cannot go back to the start: %1").arg(m_error);
    return false;
}

bool FfmpegSource::seek(double seconds)
{
    // Raw elementary streams have no timestamps to seek by (no start time),
    // and a failed seek in them leaves the demuxer at their end.
    const AVStream& stream = *m_format->streams[m_streamIndex];
    if (stream.start_time == AV_NOPTS_VALUE)
        return true;
    // There is no key frame before the first picture to seek back to.
    const int64_t target = std::max(int64_t(std::llround(seconds / av_q2d(m_timeBase))), stream.start_time);
    if (av_seek_frame(m_format.get(), m_streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
        return true;
    avcodec_flush_buffers(m_decoder.get());
    m_inputDrained = false;
    m_firstPending = false;
    // Pictures between the key frame and the target are decoded, not shown.
    const int64_t halfFrame = std::llround(m_frameDuration / 2 / av_q2d(m_timeBase));
    do {
        if (!decodeNext())
            return false;
    } while (m_picture->best_effort_timestamp != AV_NOPTS_VALUE
             && m_picture->best_effort_timestamp < target - halfFrame);
    m_firstPending = true;
    return true;
}

QString FfmpegSource::errorString() const
{
    return m_error;
}

int FfmpegSource::decodeErrorCount() const
{
    return m_decodeErrors.load(std::memory_order_relaxed);
}

void FfmpegSource::countDecodeError()
{
    m_decodeErrors.fetch_add(1, std::memory_order_relaxed);
}

bool FfmpegSource::decodeNext()
{
    for (;;) {
        const int result = avcodec_receive_frame(m_decoder.get(), m_picture.get());
        if (result == 0) {
            // FFmpeg hands out concealed pictures too; they play, but count as damage.
            if (m_picture->decode_error_flags != 0 || (m_picture->flags & AV_FRAME_FLAG_CORRUPT))
                countDecodeError();
            return true;
        }
        if (result == AVERROR_EOF)
            return false;
        if (isDamagedData(result)) {
            countDecodeError();
            continue;
        }
        if (result != AVERROR(EAGAIN))
            return fail(QStringLiteral("cannot decode '%1': %2").arg(m_displayName, ffmpegErrorText(result)));
        // A decoder that still wants input after the end marker would keep this loop going.
        if (m_inputDrained || !feedDecoder())
            return false;
    }
}

// Hands the decoder the next packet of the video stream, or the end-of-input
// marker once the file has no more.
bool FfmpegSource::feedDecoder()
{
    for (;;) {
        allowWaiting(readWaitMilliseconds);
        const int readResult = av_read_frame(m_format.get(), m_packet.get());
        m_lastErrorCode = readResult;
        if (readResult < 0 && (m_interrupted.load() || m_timedOut))
            return fail(QStringLiteral("cannot read '%1': %2").arg(m_displayName, failureText(readResult)));
        if (readResult == AVERROR_EOF || (readResult < 0 && m_format->pb && avio_feof(m_format->pb))) {
            m_inputDrained = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            return true;
        }
        if (readResult < 0)
            return fail(QStringLiteral("cannot read '%1': %2").arg(m_displayName, ffmpegErrorText(readResult)));
        const bool isVideo = m_packet->stream_index == m_streamIndex && decodesVideoPacket();
        const int sendResult = isVideo ? avcodec_send_packet(m_decoder.get(), m_packet.get()) : 0;
        av_packet_unref(m_packet.get());
        // A damaged packet costs one picture, not the whole file.
        if (isDamagedData(sendResult))
            countDecodeError();
        else if (sendResult < 0)
            return fail(QStringLiteral("cannot decode '%1': %2").arg(m_displayName, ffmpegErrorText(sendResult)));
        if (isVideo)
            return true;
    }
}

// A live stream out of sight keeps its connection and reads on, so that the
// sender sees no stall and nothing piles up, but costs no decoding. Back in
// sight, the pictures before the next key frame could not be decoded whole.
bool FfmpegSource::decodesVideoPacket()
{
    if (isOnDemand())
        return true;
    if (!m_inSight.load()) {
        m_awaitingKeyFrame = true;
        return false;
    }
    if (!m_awaitingKeyFrame)
        return true;
    if (!(m_packet->flags & AV_PKT_FLAG_KEY))
        return false;
    avcodec_flush_buffers(m_decoder.get());
    m_awaitingKeyFrame = false;
    m_afterGap = true;
    return true;
}

double FfmpegSource::presentationSeconds()
{
    const int64_t timestamp = m_picture->best_effort_timestamp;
    // Streams without timestamps are played at their nominal rate.
    m_lastSeconds = timestamp == AV_NOPTS_VALUE ? m_lastSeconds + m_frameDuration : timestamp * av_q2d(m_timeBase);
    return m_lastSeconds;
}
