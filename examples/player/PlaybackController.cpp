#include "PlaybackController.h"

#include "FrameSource.h"
#include "OpenGlCheck.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLWidget>

#include <algorithm>
#include <utility>

namespace {

// The widget drops frames offered before its context exists.
constexpr int readinessPollMilliseconds = 5;
// Qt creates the context when the window is first shown; it takes well under
// a second even on a loaded machine with software GL. Longer than this, it
// failed (Qt says so on stderr, but goes on without one).
constexpr qint64 maxContextWaitMilliseconds = 5000;
// A push is painted within a few tens of milliseconds, even at 4K on
// llvmpipe under load. No swap by then: the window is not being painted
// (unmapped, minimised, or hidden by a compositor that stops painting it).
constexpr int maxSwapWaitMilliseconds = 250;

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
    m_swapWait.setSingleShot(true);
    m_swapWait.setInterval(maxSwapWaitMilliseconds);
    connect(&m_swapWait, &QTimer::timeout, this, &PlaybackController::onSwapMissed);
    connect(&m_mailbox, &FrameMailbox::changed, this, &PlaybackController::step, Qt::QueuedConnection);
    connect(m_video, &QOpenGLWidget::frameSwapped, this, &PlaybackController::onFrameSwapped);
    m_sinceStart.start();
}

void PlaybackController::start()
{
    if (!m_video->isValid() && m_sinceStart.elapsed() < maxContextWaitMilliseconds) {
        QTimer::singleShot(readinessPollMilliseconds, this, &PlaybackController::start);
        return;
    }
    if (const QString shortfall = openGlShortfall(m_video->isValid() ? m_video->context() : nullptr);
        !shortfall.isEmpty()) {
        finish(shortfall);
        return;
    }
    m_started = true;
    Q_EMIT started();
    step();
}

void PlaybackController::togglePause()
{
    if (m_pacer.isPaused()) {
        m_pacer.resume();
        Q_EMIT pausedChanged(false);
        step();
        return;
    }
    pause();
}

void PlaybackController::stepFrame()
{
    pause();
    m_showNextAtOnce = true;
    step();
}

void PlaybackController::pause()
{
    m_timer.stop();
    if (m_pacer.isPaused())
        return;
    m_pacer.pause();
    Q_EMIT pausedChanged(true);
}

void PlaybackController::seekBy(double seconds)
{
    if (!m_started || m_finished)
        return;
    m_atEnd = false;
    m_position = std::max(0.0, m_position + seconds);
    // Pictures already made are of the old position.
    m_mailbox.requestSeek(m_position);
    m_hasPending = false;
    m_timer.stop();
    m_showNextAtOnce = true;
    step();
}

// Runs whenever something may have become possible: a picture arrived, one
// became due, the last one reached the screen, or playback was resumed or
// moved.
void PlaybackController::step()
{
    if (!m_started || m_finished || m_atEnd || m_awaitingSwap || (m_timer.isActive() && !isBehindNewerLivePicture()))
        return;
    m_timer.stop();
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    while (!m_pacer.isPaused() || m_showNextAtOnce) {
        if (!m_hasPending && !takeFromMailbox()) {
            QString error;
            if (m_mailbox.hasEnded(&error))
                reachEnd(error);
            return;
        }
        if (!m_showNextAtOnce) {
            const double wait = m_pacer.millisecondsUntilDue();
            if (!m_timer.isDue(wait)) {
                if (isBehindNewerLivePicture()) {
                    // No backlog on a live source: the newest picture goes up now, and the clock follows it.
                    dropPending();
                    takeFromMailbox();
                    m_showNextAtOnce = true;
                    continue;
                }
                m_timer.start(wait, m_pending.durationSeconds);
                return;
            }
            if (FramePacer::isTooLate(wait, m_pending.durationSeconds) && m_mailbox.hasFrame()) {
                dropPending();
                continue;
            }
        }
        present(std::exchange(m_showNextAtOnce, false));
        if (m_awaitingSwap)
            return;
    }
}

// Replaces the pending picture with the one in the mailbox, if there is one.
bool PlaybackController::takeFromMailbox()
{
    if (!m_mailbox.take(m_pending))
        return false;
    m_hasPending = true;
    m_pacer.schedule(m_pending.presentationSeconds, m_pending.durationSeconds, m_pending.restartsClock);
    return true;
}

bool PlaybackController::isBehindNewerLivePicture() const
{
    return m_hasPending && m_pending.fromLiveSource && m_mailbox.hasFrame();
}

double PlaybackController::meanLatencyMilliseconds() const
{
    return m_latencyFrames > 0 ? double(m_latencyNanoseconds) / 1e6 / m_latencyFrames : -1.0;
}

void PlaybackController::dropPending()
{
    m_hasPending = false;
    m_stats.countDropped(1);
}

void PlaybackController::present(bool outOfTime)
{
    m_hasPending = false;
    m_pacer.shown(outOfTime);
    m_position = m_pending.presentationSeconds;
    if (m_onScreen) {
        push(m_pending);
    } else {
        m_held = std::move(m_pending);
        m_hasHeld = true;
        ++m_framesHidden;
    }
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
        m_swapWait.stop();
        step();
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
    m_video->update();
    // While the window is painted, the next picture waits until this one is on
    // screen, so that a shown frame is a painted frame. While it is not, the
    // clock runs on: each picture is pushed when due, so that the right one is
    // there when the window is painted again, and counts as dropped.
    if (!m_painting) {
        m_stats.countDropped(1);
        return;
    }
    m_awaitingSwap = true;
    m_swapWait.start();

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
    // Also after a repaint of its own, when the window is shown again.
    m_painting = true;
    if (!m_awaitingSwap)
        return;
    m_awaitingSwap = false;
    m_swapWait.stop();
    if (m_frameLimit > 0 && m_framesShown >= m_frameLimit) {
        finish({});
        return;
    }
    step();
}

void PlaybackController::onSwapMissed()
{
    m_painting = false;
    m_awaitingSwap = false;
    step();
}

// At a normal end the last picture stays up and a seek plays on; quitting
// then is the caller's choice.
void PlaybackController::reachEnd(const QString& error)
{
    if (!error.isEmpty()) {
        finish(error);
        return;
    }
    m_atEnd = true;
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    Q_EMIT finished({});
}

void PlaybackController::finish(const QString& error)
{
    m_finished = true;
    m_timer.stop();
    m_swapWait.stop();
    m_mailbox.close();
    m_stats.countDropped(m_mailbox.takeReplacedCount());
    Q_EMIT finished(error);
}
