#include "PlaybackController.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <cmath>

namespace {

// The widget drops frames offered before its context exists.
constexpr int readinessPollMilliseconds = 5;

template <typename Work>
qint64 nanosecondsOf(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

} // namespace

PlaybackController::PlaybackController(FrameMailbox& mailbox, QOpenGLWidget* video, const PlayerOptions& options,
                                       QObject* parent)
    : QObject(parent)
    , m_mailbox(mailbox)
    , m_video(video)
    , m_pacer(options.paced)
    , m_frameLimit(options.frameLimit)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackController::step);
    connect(&m_mailbox, &FrameMailbox::changed, this, &PlaybackController::step, Qt::QueuedConnection);
    connect(m_video, &QOpenGLWidget::frameSwapped, this, &PlaybackController::onFrameSwapped);
}

void PlaybackController::start()
{
    if (!m_video->isValid()) {
        QTimer::singleShot(readinessPollMilliseconds, this, &PlaybackController::start);
        return;
    }
    m_started = true;
    Q_EMIT started();
    step();
}

// Runs whenever something may have become possible: a picture arrived, one
// became due, or the last one reached the screen.
void PlaybackController::step()
{
    if (!m_started || m_finished || m_awaitingSwap || m_timer.isActive())
        return;
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    if (!m_hasPending && !takeFromMailbox()) {
        QString error;
        if (m_mailbox.hasEnded(&error))
            finish(error);
        return;
    }
    for (;;) {
        const double wait = m_pacer.millisecondsUntil(m_pending.presentationSeconds);
        if (wait >= 1.0) {
            m_timer.start(int(std::lround(wait)));
            return;
        }
        const bool tooLate = FramePacer::isTooLate(wait, m_pending.durationSeconds);
        if (!tooLate || !takeFromMailbox())
            break;
        m_stats.countDropped(1);
    }
    present();
}

// Replaces the pending picture with the one in the mailbox, if there is one.
bool PlaybackController::takeFromMailbox()
{
    if (!m_mailbox.take(m_pending))
        return false;
    m_hasPending = true;
    if (m_pending.restartsClock)
        m_pacer.restart();
    return true;
}

void PlaybackController::present()
{
    m_hasPending = false;
    ConvertedFrame& picture = m_pending.picture;
    const qint64 uploadNanoseconds = nanosecondsOf([&] {
        if (picture.path == PushPath::Yuv420)
            refreshYUV420Image(m_video, &picture.yuv);
        else
            refreshRGBAImage(m_video, picture.rgba);
    });
    // The next picture waits until this one is on screen, so that a shown frame is a painted frame.
    m_awaitingSwap = true;
    m_video->update();

    m_shown.path = picture.path;
    m_shown.route = picture.route;
    m_shown.size = picture.size();
    if (m_pending.displayAspectRatio != m_shown.aspectRatio) {
        m_shown.aspectRatio = m_pending.displayAspectRatio;
        Q_EMIT aspectRatioChanged(m_shown.aspectRatio);
    }
    ++m_framesShown;
    if (m_stats.record(m_pending.convertNanoseconds, uploadNanoseconds))
        Q_EMIT statsUpdated();
    // Holding the next picture while this one is painted lets the worker make
    // the one after: when the next turns out late, a newer one is there to
    // replace it, as in ffplay's picture queue.
    takeFromMailbox();
}

void PlaybackController::onFrameSwapped()
{
    if (!m_awaitingSwap)
        return;
    m_awaitingSwap = false;
    if (m_frameLimit > 0 && m_framesShown >= m_frameLimit) {
        finish({});
        return;
    }
    step();
}

void PlaybackController::finish(const QString& error)
{
    m_finished = true;
    m_timer.stop();
    m_mailbox.close();
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    Q_EMIT finished(error);
}
