#include "playback/DecodeWorker.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QElapsedTimer>

#include <utility>

namespace {

double displayAspectRatio(const SourceFrame& source)
{
    const AVFrame& picture = *source.picture;
    const double upright = double(picture.width) * source.sampleAspectRatio / double(picture.height);
    return source.clockwiseRotation % 180 == 0 ? upright : 1.0 / upright;
}

QSize uprightSize(const SourceFrame& source)
{
    const QSize size(source.picture->width, source.picture->height);
    return source.clockwiseRotation % 180 == 0 ? size : size.transposed();
}

} // namespace

DecodeWorker::DecodeWorker(FrameSource& source, FrameMailbox& mailbox, const PlaybackSettings& settings)
    : m_source(source)
    , m_mailbox(mailbox)
    , m_converter(settings.threads)
    , m_pathChoice(settings.path)
    , m_loop(settings.loop)
    , m_skipDecoding(settings.skipDecoding)
{
}

DecodeWorker::~DecodeWorker()
{
    m_mailbox.close();
    if (m_thread.joinable())
        m_thread.join();
}

void DecodeWorker::start()
{
    m_thread = std::thread([this] { run(); });
}

void DecodeWorker::setPathChoice(PathChoice choice)
{
    m_pathChoice.store(choice);
}

void DecodeWorker::setShownLimit(QSize limit)
{
    m_shownLimit.store(limit.isValid() ? qint64(limit.width()) << 32 | qint64(limit.height()) : -1);
}

QSize DecodeWorker::shownLimit() const
{
    const qint64 packed = m_shownLimit.load();
    return packed < 0 ? QSize() : QSize(int(packed >> 32), int(packed & 0xffffffff));
}

void DecodeWorker::run()
{
    bool startOfPass = true;
    int seekCount = 0;
    for (;;) {
        SourceFrame source;
        bool ok = false;
        if (const auto seek = m_mailbox.takeSeekRequest()) {
            seekCount = seek->seekCount;
            startOfPass = true;
            ok = m_source.seek(seek->seconds) && m_source.read(source);
        } else {
            ok = m_source.read(source);
        }
        if (!ok && m_loop && m_source.errorString().isEmpty()) {
            ok = m_source.rewind() && m_source.read(source);
            startOfPass = true;
        }
        if (!ok) {
            const QString error = m_source.errorString();
            m_mailbox.endStream(error);
            // From the end, the GUI side may still seek back.
            if (!error.isEmpty() || !m_mailbox.waitForSeekRequest())
                return;
            continue;
        }
        adjustDecodeSkip();
        TimedFrame frame;
        QString error;
        if (!produce(source, frame, error)) {
            m_mailbox.endStream(error);
            return;
        }
        frame.restartsClock = std::exchange(startOfPass, false) || source.afterGap;
        frame.seekCount = seekCount;
        // A live source does not wait for the GUI: it sends in real time, and the mailbox keeps
        // its delay bounded. Any other waits, unpaced too: every picture is shown, as fast as the
        // GUI takes them.
        const bool live = m_source.isLive();
        frame.fromLiveSource = live;
        frame.readyNanoseconds = steadyClockNanoseconds();
        if (!m_mailbox.post(std::move(frame), !live))
            return;
    }
}

bool DecodeWorker::produce(const SourceFrame& source, TimedFrame& frame, QString& error)
{
    QElapsedTimer timer;
    timer.start();
    if (!m_converter.convert(*source.picture, m_pathChoice.load(), frame.picture, source.clockwiseRotation,
                             shownLimit())) {
        error = m_converter.errorString();
        return false;
    }
    frame.convertNanoseconds = timer.nsecsElapsed();
    frame.presentationSeconds = source.presentationSeconds;
    frame.durationSeconds = source.durationSeconds;
    frame.displayAspectRatio = displayAspectRatio(source);
    frame.uprightSize = uprightSize(source);
    frame.sentNanoseconds = source.sentNanoseconds;
    frame.switchStartNanoseconds = source.switchStartNanoseconds;
    return true;
}

void DecodeWorker::adjustDecodeSkip()
{
    const int dropped = m_mailbox.takeReportedDrops();
    if (!m_skipDecoding)
        return;
    const int skipped = m_source.skippedCount();
    // The picture just read, and those passed over before it.
    const int pictures = 1 + skipped - std::exchange(m_skippedSeen, skipped);
    m_source.setDecodeSkip(m_skipPolicy.observe(pictures, dropped));
}
