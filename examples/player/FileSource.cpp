/*
 * Pulls pictures out of one video stream: read() asks decodeNext() for a picture, and that has
 * feedDecoder() send packets for as long as the decoder wants input. open() has to succeed before
 * read() or rewind() is called. A false result with an empty errorString() means the stream ended;
 * real failures leave their message through fail(). Every picture is decoded into the same
 * m_picture.
 */
#include "FileSource.h"

#include <QFileInfo>

FileSource::FileSource(const QString& path)
    : m_path(path)
{
}

bool FileSource::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool FileSource::open()
{
    // FFmpeg would also take URLs and devices; a player of files says plainly when one is missing.
    if (!QFileInfo::exists(m_path))
        return fail(QStringLiteral("cannot open '%1': no such file").arg(m_path));

    AVFormatContext* format = nullptr;
    int result = avformat_open_input(&format, m_path.toLocal8Bit().constData(), nullptr, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot open '%1': %2").arg(m_path, ffmpegErrorText(result)));
    // Ownership passes to m_format only now, since avformat_open_input frees the context itself
    // when it fails.
    m_format.reset(format);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot read the streams of '%1': %2").arg(m_path, ffmpegErrorText(result)));

    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex == AVERROR_STREAM_NOT_FOUND)
        return fail(QStringLiteral("'%1' has no video stream").arg(m_path));
    if (m_streamIndex < 0 || !codec)
        return fail(QStringLiteral("no decoder for the video stream of '%1'").arg(m_path));

    const AVStream* stream = format->streams[m_streamIndex];
    m_timeBase = stream->time_base;
    // The rate is inverted into seconds per picture: 30000/1001 gives about 0.0334. An unknown
    // rate falls back to 25 per second, 0.04.
    const AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
    m_frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;

    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder)
        return fail(QStringLiteral("out of memory"));
    result = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar);
    if (result >= 0)
        result = avcodec_open2(m_decoder.get(), codec, nullptr);
    if (result < 0)
        return fail(QStringLiteral("cannot open the %1 decoder for '%2': %3")
                        .arg(QString::fromUtf8(codec->name), m_path, ffmpegErrorText(result)));

    // decodeNext() leaves no message when the stream merely runs out, so an empty m_error here
    // means that not one picture came out.
    if (!decodeNext()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("'%1' holds no decodable video frame").arg(m_path);
        return false;
    }
    m_firstPending = true;
    return true;
}

bool FileSource::read(SourceFrame& frame)
{
    // The picture open() decoded is still in m_picture; decoding again would skip the first one.
    if (m_firstPending)
        m_firstPending = false;
    else if (!decodeNext())
        return false;
    // Only lent to the caller: the next decode overwrites this frame.
    frame.picture = m_picture.get();
    frame.presentationSeconds = presentationSeconds();
    return true;
}

bool FileSource::rewind()
{
    m_firstPending = false;
    const int result = av_seek_frame(m_format.get(), m_streamIndex, 0, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
        return fail(QStringLiteral("cannot go back to the start of '%1': %2").arg(m_path, ffmpegErrorText(result)));
    // Once drained, a decoder takes no packets until it is flushed. The flag has to be cleared
    // with it, or decodeNext() would report the end at once.
    avcodec_flush_buffers(m_decoder.get());
    m_inputDrained = false;
    return true;
}

QString FileSource::errorString() const
{
    return m_error;
}

bool FileSource::decodeNext()
{
    for (;;) {
        const int result = avcodec_receive_frame(m_decoder.get(), m_picture.get());
        if (result == 0)
            return true;
        // The normal end: false without a message, which lets a caller tell it from a failure.
        if (result == AVERROR_EOF)
            return false;
        if (result != AVERROR(EAGAIN))
            return fail(QStringLiteral("cannot decode '%1': %2").arg(m_path, ffmpegErrorText(result)));
        // A decoder that still wants input after the end marker would keep this loop going.
        if (m_inputDrained || !feedDecoder())
            return false;
    }
}

// Hands the decoder the next packet of the video stream, or the end-of-input
// marker once the file has no more.
bool FileSource::feedDecoder()
{
    for (;;) {
        const int readResult = av_read_frame(m_format.get(), m_packet.get());
        // Some demuxers report another error when the data runs out, so a failure at the end of
        // the file also counts as the end. pb can be null for formats that do their own I/O.
        if (readResult == AVERROR_EOF || (readResult < 0 && m_format->pb && avio_feof(m_format->pb))) {
            m_inputDrained = true;
            // The null packet starts draining, which brings out the pictures the decoder held back
            // for reordering.
            avcodec_send_packet(m_decoder.get(), nullptr);
            return true;
        }
        if (readResult < 0)
            return fail(QStringLiteral("cannot read '%1': %2").arg(m_path, ffmpegErrorText(readResult)));
        // Packets of other streams are dropped and the loop reads on until a video packet was
        // sent.
        const bool isVideo = m_packet->stream_index == m_streamIndex;
        const int sendResult = isVideo ? avcodec_send_packet(m_decoder.get(), m_packet.get()) : 0;
        // Released before the result is checked, so that the error return does not keep the
        // packet's data either.
        av_packet_unref(m_packet.get());
        // A damaged packet costs one picture, not the whole file.
        if (sendResult < 0 && sendResult != AVERROR_INVALIDDATA)
            return fail(QStringLiteral("cannot decode '%1': %2").arg(m_path, ffmpegErrorText(sendResult)));
        if (isVideo)
            return true;
    }
}

double FileSource::presentationSeconds()
{
    // With a time base of 1/90000, timestamp 180000 is 2.0 seconds. Without timestamps at 25
    // pictures per second, the times run 0.04, 0.08 and so on.
    const int64_t timestamp = m_picture->best_effort_timestamp;
    // Streams without timestamps are played at their nominal rate.
    m_lastSeconds = timestamp == AV_NOPTS_VALUE ? m_lastSeconds + m_frameDuration : timestamp * av_q2d(m_timeBase);
    return m_lastSeconds;
}
