#include "playback/PlaybackController.h"

#include "source/FrameSource.h"
#include "playback/OpenGlCheck.h"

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

PlaybackController::PlaybackController(FrameMailbox& mailbox, QOpenGLWidget* video, const PlaybackSettings& settings,
                                       PresentScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_mailbox(mailbox)
    , m_video(video)
    , m_pacer(settings.paced)
    , m_timer(scheduler, [this] { step(); })
    , m_frameLimit(settings.frameLimit)
{
    m_swapWait.setSingleShot(true);
    m_swapWait.setInterval(maxSwapWaitMilliseconds);
    connect(&m_swapWait, &QTimer::timeout, this, &PlaybackController::onSwapMissed);
    connect(&m_mailbox, &FrameMailbox::changed, this, &PlaybackController::step, Qt::QueuedConnection);
    connect(m_video, &QOpenGLWidget::frameSwapped, this, &PlaybackController::onFrameSwapped);
    // The worker passes over decoding work while its pictures are dropped (DecodeSkipPolicy).
    m_stats.setDropListener([this](int frames) { m_mailbox.reportDropped(frames); });
    m_sinceStart.start();
}

void PlaybackController::start()
{
    // Out of sight the widget gets no context before it is first shown: the wait starts then.
    if (m_state != State::Starting || !m_onScreen)
        return;
    if (!m_video->isValid() && m_sinceStart.elapsed() < maxContextWaitMilliseconds) {
        QTimer::singleShot(readinessPollMilliseconds, this, &PlaybackController::start);
        return;
    }
    if (const QString shortfall = openGlShortfall(m_video->isValid() ? m_video->context() : nullptr);
        !shortfall.isEmpty()) {
        enter(State::Finished, shortfall);
        return;
    }
    enter(State::Playing);
    step();
}

// Every change of state goes through here:
//   Starting     -> Playing       the widget has its GL context
//   Playing      -> AwaitingSwap  a picture was pushed into a window that is painted
//   AwaitingSwap -> Playing       it reached the screen, the window stopped painting, or the tile left the screen
//   Playing      -> Ended         the source has no more pictures
//   Ended        -> Playing       a seek
//   any but Finished -> Finished  an error (no GL context, a broken source) or the frame limit
// Pausing is not a state of its own: it stops the clock (FramePacer), in any state.
void PlaybackController::enter(State next, const QString& error)
{
    const State was = m_state;
    [[maybe_unused]] const bool allowed = next == State::Finished
        ? was != State::Finished
        : (was == State::Starting && next == State::Playing) || (was == State::Playing && next == State::AwaitingSwap)
            || (was == State::AwaitingSwap && next == State::Playing) || (was == State::Playing && next == State::Ended)
            || (was == State::Ended && next == State::Playing);
    Q_ASSERT(allowed);
    m_state = next;
    if (was == State::AwaitingSwap)
        m_swapWait.stop();
    switch (next) {
    case State::Starting:
        break;
    case State::Playing:
        if (was == State::Starting) {
            // What a live source sent before anything could be shown was never to be shown.
            m_mailbox.takeDroppedCount();
            Q_EMIT started();
        }
        break;
    case State::AwaitingSwap:
        m_swapWait.start();
        break;
    case State::Ended:
        // At a normal end the last picture stays up and a seek plays on; quitting then is the caller's choice.
        m_stats.countDropped(m_mailbox.takeDroppedCount());
        Q_EMIT finished({});
        break;
    case State::Finished:
        m_timer.stop();
        m_mailbox.close();
        m_stats.countDropped(m_mailbox.takeDroppedCount());
        Q_EMIT finished(error);
        break;
    }
}

void PlaybackController::togglePause()
{
    setPaused(!m_pacer.isPaused());
}

void PlaybackController::setPaused(bool paused)
{
    if (paused)
        pause();
    else
        resume();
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

void PlaybackController::resume()
{
    if (!m_pacer.isPaused())
        return;
    countMailboxDrops();
    // A live source went on while paused: the picture held since is older than those waiting,
    // and the clock starts again from the oldest of them, at most the live delay bound behind.
    if (m_shown.live) {
        if (m_mailbox.hasFrame())
            m_pending.reset();
        m_showNextAtOnce = true;
    }
    m_pacer.resume();
    Q_EMIT pausedChanged(false);
    step();
}

void PlaybackController::seekBy(double seconds)
{
    if (m_state == State::Starting || m_state == State::Finished)
        return;
    if (m_state == State::Ended)
        enter(State::Playing);
    m_position = std::max(0.0, m_position + seconds);
    // Pictures already made are of the old position.
    m_mailbox.requestSeek(m_position);
    m_pending.reset();
    m_timer.stop();
    m_showNextAtOnce = true;
    step();
}

// Runs whenever something may have become possible: a picture arrived, one
// became due, the last one reached the screen, or playback was resumed or
// moved.
void PlaybackController::step()
{
    if (m_state != State::Playing || m_timer.isActive())
        return;
    countMailboxDrops();
    while (!m_pacer.isPaused() || m_showNextAtOnce) {
        if (!m_pending && !takeFromMailbox()) {
            QString error;
            if (m_mailbox.hasEnded(&error))
                reachEnd(error);
            return;
        }
        if (!m_showNextAtOnce) {
            const double wait = m_pacer.millisecondsUntilDue();
            // Live or not, a picture waits for its time: a burst plays over its own duration. On a wall
            // that time is the first tick at or after it, so live tiles compose together.
            if (!m_timer.isDue(wait, m_pending->durationSeconds)) {
                m_timer.start(wait, m_pending->durationSeconds);
                return;
            }
            // Against the time to the next picture, not its own duration: while the decoder skips
            // frames, pictures come further apart, and one a frame late is still the one to show.
            if (const std::optional<double> shownFor = m_mailbox.secondsBeforeNext(*m_pending);
                shownFor && FramePacer::isTooLate(wait, *shownFor)) {
                dropPending();
                continue;
            }
        }
        present(std::exchange(m_showNextAtOnce, false));
        if (m_state != State::Playing)
            return;
    }
}

// Makes the oldest picture in the mailbox, if there is one, the pending one.
bool PlaybackController::takeFromMailbox()
{
    TimedFrame frame;
    if (!m_mailbox.take(frame))
        return false;
    m_pending = std::move(frame);
    // Whatever goes up from now on is of the new stream, also when this picture turns out too late.
    if (m_pending->switchStartNanoseconds > 0)
        m_switchStartNanoseconds = m_pending->switchStartNanoseconds;
    const bool startsTimeline = m_pacer.schedule(m_pending->presentationSeconds, m_pending->durationSeconds,
                                                 m_pending->restartsClock, m_pending->fromLiveSource);
    if (startsTimeline || !m_pending->fromLiveSource || m_pacer.isPaused())
        m_liveDelay.restart();
    else
        followLiveSource();
    return true;
}

// A live picture that was ready only after its time is late through its
// source (a burst that came late, a stall), not through the GUI side: there is
// nothing to catch up with, and the clock moves back to it, so that it and
// those behind it are on time. One ready before its time may let the clock move
// up (LiveDelay). What the clock then finds late, the GUI side was late with,
// and step() drops it while a newer picture waits.
void PlaybackController::followLiveSource()
{
    const double slackMilliseconds = m_pacer.millisecondsUntilDue()
        + double(steadyClockNanoseconds() - m_pending->readyNanoseconds) / 1e6;
    const double early = std::max(0.0, slackMilliseconds);
    m_pacer.moveUp(slackMilliseconds - early + m_liveDelay.arrived(early, m_pending->readyNanoseconds));
}

// Pictures the mailbox let go for being too far behind were dropped, unless
// paused: then a live source's pictures going unseen is what pausing means.
void PlaybackController::countMailboxDrops()
{
    const int dropped = m_mailbox.takeDroppedCount();
    if (!m_pacer.isPaused())
        m_stats.countDropped(dropped);
}

void PlaybackController::dropPending()
{
    m_pending.reset();
    m_stats.countDropped(1);
}

void PlaybackController::present(bool outOfTime)
{
    TimedFrame& frame = *m_pending;
    m_pacer.shown(outOfTime);
    m_position = frame.presentationSeconds;
    if (m_onScreen) {
        push(frame);
    } else {
        m_held = std::move(frame);
        ++m_framesHidden;
    }
    m_pending.reset();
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
    if (m_state == State::Starting) {
        if (onScreen) {
            m_sinceStart.restart();
            start();
        }
        return;
    }
    if (!onScreen) {
        // Its widget is not painted while off screen, so no swap would come:
        // the picture pushed has been shown all the same.
        if (m_state == State::AwaitingSwap)
            playOnUnlessDone();
        else
            step();
        return;
    }
    if (m_held && m_state != State::Finished) {
        TimedFrame held = std::move(*m_held);
        m_held.reset();
        --m_framesHidden;
        push(held);
    }
}

void PlaybackController::push(TimedFrame& frame)
{
    if (frame.sentNanoseconds > 0)
        m_stats.recordLatency(steadyClockNanoseconds() - frame.sentNanoseconds);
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
    // At the end (a picture kept off screen, pushed as the tile comes back) nothing follows to wait for it.
    if (m_state == State::Playing)
        enter(State::AwaitingSwap);

    m_shown.path = picture.path;
    m_shown.route = picture.route;
    m_shown.size = frame.uprightSize.isValid() ? frame.uprightSize : picture.size();
    m_shown.pushedSize = picture.size();
    m_shown.live = frame.fromLiveSource;
    if (frame.displayAspectRatio != m_shown.aspectRatio) {
        m_shown.aspectRatio = frame.displayAspectRatio;
        Q_EMIT aspectRatioChanged(m_shown.aspectRatio);
    }
    ++m_framesShown;
    Q_EMIT pushed();
    if (const qint64 switchStart = std::exchange(m_switchStartNanoseconds, 0); switchStart > 0)
        Q_EMIT streamSwitched(double(steadyClockNanoseconds() - switchStart) / 1e9);
    if (m_stats.record(frame.convertNanoseconds, uploadNanoseconds))
        Q_EMIT statsUpdated();
}

void PlaybackController::onFrameSwapped()
{
    // Also after a repaint of its own, when the window is shown again.
    m_painting = true;
    if (m_state != State::AwaitingSwap)
        return;
    playOnUnlessDone();
}

void PlaybackController::onSwapMissed()
{
    m_painting = false;
    if (m_state != State::AwaitingSwap)
        return;
    playOnUnlessDone();
}

void PlaybackController::playOnUnlessDone()
{
    if (m_frameLimit > 0 && m_framesShown >= m_frameLimit) {
        enter(State::Finished);
        return;
    }
    enter(State::Playing);
    step();
}

void PlaybackController::reachEnd(const QString& error)
{
    enter(error.isEmpty() ? State::Ended : State::Finished, error);
}
