/*
 * Pulls pictures through a demuxer and a decoder: read() asks decodeNext(), which takes what the
 * decoder has ready and calls feedDecoder() for packets when it runs dry. open() must succeed
 * before read() or seek(), which use the demuxer's stream. Opening and seeking decode one picture
 * ahead; it stays in m_picture, marked by m_firstPending, until read() hands it out. Decoding runs
 * on the reading thread, while interrupt() and setInSight() may come from others and wake a reader
 * that holds still out of sight.
 */
#include "source/FfmpegSource.h"

#include "inputs/InputName.h"

#include <algorithm>
#include <cmath>
#include <utility>

// m_displayName must stay declared ahead of m_demuxer and m_decoder, since members are built in
// declaration order and both are given it.
FfmpegSource::FfmpegSource(const QByteArray& path, DemuxerOptions options, ThreadBudget threads)
    : m_displayName(inputDisplayName(path))
    , m_demuxer(path, std::move(options), m_displayName)
    , m_decoder(m_displayName, threads)
{
}

void FfmpegSource::interrupt()
{
    // The flag changes under the mutex, so that the change cannot fall between the waiter's check
    // and its sleep, where the notification would be lost.
    const std::lock_guard<std::mutex> lock(m_sightMutex);
    m_demuxer.interrupt();
    m_sightChanged.notify_all();
}

void FfmpegSource::setInSight(bool inSight)
{
    const std::lock_guard<std::mutex> lock(m_sightMutex);
    m_decoder.setInSight(inSight);
    m_sightChanged.notify_all();
}

// A file (or any input that seeks) holds still out of sight, as if paused.
bool FfmpegSource::waitUntilInSight()
{
    // In sight, a read takes no lock and marks no gap.
    if (m_decoder.isInSight())
        return true;
    std::unique_lock<std::mutex> lock(m_sightMutex);
    m_sightChanged.wait(lock, [this] { return m_decoder.isInSight() || m_demuxer.isInterrupted(); });
    // Being interrupted wins over being back in sight, so that stopping ends the read either way.
    if (m_demuxer.isInterrupted())
        return fail(QStringLiteral("cannot read '%1': stopped").arg(m_displayName), Trouble::Other);
    m_afterGap = true;
    return true;
}

bool FfmpegSource::fail(const QString& message, Trouble trouble)
{
    m_error = message;
    m_trouble = trouble;
    return false;
}

bool FfmpegSource::open()
{
    return openStream();
}

bool FfmpegSource::openStream()
{
    m_firstPending = false;
    m_trouble = Trouble::None;
    if (!m_demuxer.open())
        return fail(m_demuxer.errorString(), m_demuxer.trouble());
    const AVStream& stream = m_demuxer.videoStream();
    if (!m_decoder.open({&m_demuxer.videoCodec(), stream.codecpar, m_demuxer.isNetwork(), !m_demuxer.isOnDemand()}))
        return fail(m_decoder.errorString(), Trouble::DecodeFailed);
    // A picture must come out before the input counts as open; a codec that opens but yields
    // nothing is refused here.
    if (!decodeNext()) {
        // A stream that ends before its first picture is not a decoder's fault, unless it held damage.
        if (m_error.isEmpty())
            fail(QStringLiteral("'%1' holds no decodable video frame").arg(m_displayName),
                 m_decoder.decodeErrorCount() > 0 ? Trouble::DecodeFailed : Trouble::Ended);
        return false;
    }
    m_firstPending = true;
    return true;
}

bool FfmpegSource::read(SourceFrame& frame)
{
    // The picture decoded ahead goes out at once, even out of sight.
    if (m_firstPending)
        m_firstPending = false;
    else if ((isOnDemand() && !waitUntilInSight()) || !decodeNext())
        return false;
    // The mark is cleared as it is handed out, so one gap restarts the clock once.
    frame.afterGap = std::exchange(m_afterGap, false);
    frame.picture = m_picture.get();
    frame.presentationSeconds = presentationSeconds();
    frame.durationSeconds = m_demuxer.frameDuration();
    frame.clockwiseRotation = m_demuxer.clockwiseRotation();
    frame.sampleAspectRatio = m_demuxer.sampleAspectRatio(*m_picture);
    return true;
}

bool FfmpegSource::rewind()
{
    m_firstPending = false;
    // The flush follows a successful seek, so that pictures held from the old position do not come
    // out at the new one.
    if (m_demuxer.seekBefore(0)) {
        m_decoder.flush();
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
    const AVStream& stream = m_demuxer.videoStream();
    if (stream.start_time == AV_NOPTS_VALUE)
        return true;
    // There is no key frame before the first picture to seek back to.
    const double timeBase = av_q2d(stream.time_base);
    // With a time base of 1/90000 and a start time of 126000, asking for 1 s gives 90000, which is
    // raised to 126000.
    const int64_t target = std::max(int64_t(std::llround(seconds / timeBase)), stream.start_time);
    if (!m_demuxer.seekBefore(target))
        return true;
    m_decoder.flush();
    m_firstPending = false;
    // Pictures between the key frame and the target are decoded, not shown.
    const int64_t halfFrame = std::llround(m_demuxer.frameDuration() / 2 / timeBase);
    // Half a frame of tolerance absorbs rounding. At 25 fps in 1/90000 units it is 1800: for
    // target 90000, a picture at 86400 is dropped and one at 89999 is kept. A picture without a
    // timestamp ends the search.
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
    return m_decoder.decodeErrorCount();
}

bool FfmpegSource::decodeNext()
{
    for (;;) {
        switch (m_decoder.receive(*m_picture)) {
        case FfmpegDecoder::Received::Picture:
            return true;
        case FfmpegDecoder::Received::End:
            // Sets no message: openStream() tells a plain end from a failure by the empty error
            // text.
            m_trouble = Trouble::Ended;
            return false;
        case FfmpegDecoder::Received::Failed:
            return fail(m_decoder.errorString(), Trouble::DecodeFailed);
        case FfmpegDecoder::Received::NeedsPacket:
            if (!feedDecoder())
                return false;
            break;
        }
    }
}

bool FfmpegSource::feedDecoder()
{
    for (;;) {
        switch (m_demuxer.readVideoPacket(*m_packet)) {
        case FfmpegDemuxer::Read::End:
            // Returns true, so that decodeNext() goes on to collect the pictures still held, until
            // End.
            m_decoder.sendEnd();
            return true;
        case FfmpegDemuxer::Read::Failed:
            return fail(m_demuxer.errorString(), m_demuxer.trouble());
        case FfmpegDemuxer::Read::Packet:
            break;
        }
        const FfmpegDecoder::Fed fed = m_decoder.send(*m_packet);
        // Released before the outcome is looked at, so that no path leaves the packet holding data
        // when the next one is read into it.
        av_packet_unref(m_packet.get());
        switch (fed) {
        case FfmpegDecoder::Fed::Failed:
            return fail(m_decoder.errorString(), Trouble::DecodeFailed);
        case FfmpegDecoder::Fed::ResumedAfterGap:
            m_afterGap = true;
            return true;
        case FfmpegDecoder::Fed::Taken:
            return true;
        // Stays in the loop: a live stream out of sight keeps reading here without a picture
        // coming out.
        case FfmpegDecoder::Fed::PassedOver:
            break;
        }
    }
}

// Call once for each picture handed out: without timestamps it advances m_lastSeconds, at 25 fps
// from 0 to 0.04, then 0.08.
double FfmpegSource::presentationSeconds()
{
    const int64_t timestamp = m_picture->best_effort_timestamp;
    // Streams without timestamps are played at their nominal rate.
    m_lastSeconds = timestamp == AV_NOPTS_VALUE ? m_lastSeconds + m_demuxer.frameDuration()
                                                : timestamp * av_q2d(m_demuxer.videoStream().time_base);
    return m_lastSeconds;
}
