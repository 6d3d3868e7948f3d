#include "PlaybackController.h"

#include "FrameSource.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <QTimer>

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
                                       PresentScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_mailbox(mailbox)
    , m_video(video)
    , m_pacer(options.paced)
    , m_timer(scheduler, [this] { step(); })
    , m_frameLimit(options.frameLimit)
{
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
    if (!m_started || m_finished || m_awaitingSwap || (m_timer.isActive() && !isBehindNewerLivePicture()))
        return;
    m_timer.stop();
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    if (!m_hasPending && !takeFromMailbox()) {
        QString error;
        if (m_mailbox.hasEnded(&error))
            finish(error);
        return;
    }
    for (;;) {
        const double wait = m_pacer.millisecondsUntil(m_pending.presentationSeconds);
        if (!m_timer.isDue(wait)) {
            if (isBehindNewerLivePicture()) {
                // No backlog on a live source: the newest picture goes up now, and the clock follows it.
                takeFromMailbox();
                m_stats.countDropped(1);
                m_pacer.restart();
                continue;
            }
            m_timer.start(wait, m_pending.durationSeconds);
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

double PlaybackController::meanLatencyMilliseconds() const
{
    return m_latencyFrames > 0 ? double(m_latencyNanoseconds) / 1e6 / m_latencyFrames : -1.0;
}

bool PlaybackController::isBehindNewerLivePicture() const
{
    return m_hasPending && m_pending.fromLiveSource && m_mailbox.hasFrame();
}

void PlaybackController::present()
{
    m_hasPending = false;
    if (!m_onScreen) {
        m_held = std::move(m_pending);
        m_hasHeld = true;
        ++m_framesHidden;
        takeFromMailbox();
        // Nothing is painted, so no swap calls for the next picture.
        QMetaObject::invokeMethod(this, &PlaybackController::step, Qt::QueuedConnection);
        return;
    }
    push(m_pending);
    // Holding the next picture while this one is painted lets the worker make
    // the one after: when the next turns out late, a newer one is there to
    // replace it, as in ffplay's picture queue.
    takeFromMailbox();
}

void PlaybackController::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    if (!onScreen) {
        // Its widget is not painted while off screen, so no swap would come.
        m_awaitingSwap = false;
        return;
    }
    if (m_hasHeld && !m_finished) {
        m_hasHeld = false;
        --m_framesHidden;
        push(m_held);
    }
}

void PlaybackController::push(TimedFrame& frame)
{
    if (frame.sentNanoseconds > 0) {
        m_latencyNanoseconds += steadyClockNanoseconds() - frame.sentNanoseconds;
        ++m_latencyFrames;
    }
    ConvertedFrame& picture = frame.picture;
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
    if (frame.displayAspectRatio != m_shown.aspectRatio) {
        m_shown.aspectRatio = frame.displayAspectRatio;
        Q_EMIT aspectRatioChanged(m_shown.aspectRatio);
    }
    ++m_framesShown;
    if (m_stats.record(frame.convertNanoseconds, uploadNanoseconds))
        Q_EMIT statsUpdated();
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
