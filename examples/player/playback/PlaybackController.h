#pragma once

#include "playback/FrameMailbox.h"
#include "playback/FramePacer.h"
#include "playback/LiveDelay.h"
#include "playback/PlaybackStats.h"
#include "playback/PlaybackSettings.h"
#include "playback/PresentScheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <optional>

class QOpenGLWidget;

// The GUI side of playback: takes finished pictures from the mailbox, shows
// each when its timestamp is due by pushing it into the widget, drops those
// that are too late or due while the window is not painted, and measures
// what that costs. Pausing, stepping and seeking go through the same clock.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    PlaybackController(FrameMailbox& mailbox, QOpenGLWidget* video, const PlaybackSettings& settings,
                       PresentScheduler& scheduler, QObject* parent = nullptr);

    // Plays from the event loop once the widget has a usable GL context;
    // finishes with an error when it gets none. Off screen, it waits to be
    // on screen first: a widget gets its context when first shown.
    void start();

    void togglePause();
    void setPaused(bool paused);
    bool isPaused() const { return m_pacer.isPaused(); }
    // Pauses, and shows the next picture.
    void stepFrame();
    // From the position last shown or asked for; the new position's picture
    // shows at once, paused or not. Sources that cannot seek play on.
    void seekBy(double seconds);

    // What the last shown picture took: its push path and conversion route,
    // its size as decoded (upright), and the size it was pushed at.
    PushPath path() const { return m_shown.path; }
    QString route() const { return m_shown.route; }
    QSize frameSize() const { return m_shown.size; }
    QSize pushedSize() const { return m_shown.pushedSize; }
    const PlaybackStats& stats() const { return m_stats; }
    // Pictures that were due while the widget was not on screen, and not pushed.
    int framesHidden() const { return m_framesHidden; }

    // Off screen, due pictures are kept rather than pushed (a push uploads
    // at once, shown or not); back on screen, the newest of them is pushed.
    void setOnScreen(bool onScreen);

Q_SIGNALS:
    // The widget is ready: pictures made from now on can be shown.
    void started();
    void statsUpdated();
    void pausedChanged(bool paused);
    // A picture was pushed into the widget.
    void pushed();
    // The first picture of a camera's other stream was pushed, `seconds` after the switch began.
    void streamSwitched(double seconds);
    // The display shape of the pictures changed (width over height).
    void aspectRatioChanged(double widthOverHeight);
    // Playback stopped: at the end (a seek may go on from there), after the
    // frame limit, or with `error`.
    void finished(const QString& error);

private:
    // What playback is doing. It changes in enter() only, where every transition is listed.
    enum class State {
        Starting,     // the widget has no GL context yet: nothing can be shown
        Playing,      // each picture goes up when it is due (paused: when the clock moves again)
        AwaitingSwap, // a pushed picture is not on screen yet: the next one waits for it
        Ended,        // the source has no more pictures; a seek may go back
        Finished,     // after an error or the frame limit: nothing more goes up
    };

    struct Shown
    {
        PushPath path = PushPath::Yuv420;
        QString route;
        QSize size;
        QSize pushedSize;
        double aspectRatio = 0.0;
        bool live = false;
    };

    void enter(State next, const QString& error = {});
    void pause();
    void resume();
    void step();
    bool takeFromMailbox();
    void followLiveSource();
    void countMailboxDrops();
    void dropPending();
    void present(bool outOfTime);
    void push(TimedFrame& frame);
    void onFrameSwapped();
    void onSwapMissed();
    // After the last picture's swap, the wait for it, or its widget leaving the screen
    // first (a page turned): Finished at the frame limit, else the next picture.
    void playOnUnlessDone();
    void reachEnd(const QString& error);

    FrameMailbox& m_mailbox;
    QOpenGLWidget* m_video;
    FramePacer m_pacer;
    LiveDelay m_liveDelay;
    PlaybackStats m_stats;
    PresentTimer m_timer;
    QTimer m_swapWait;
    QElapsedTimer m_sinceStart;
    State m_state = State::Starting;
    std::optional<TimedFrame> m_pending; // taken from the mailbox, next to go up
    std::optional<TimedFrame> m_held;    // the newest due picture while off screen
    Shown m_shown;
    double m_position = 0.0; // the timestamp last shown or sought to
    // A switch to a camera's other stream whose first picture was taken, until a picture goes up.
    qint64 m_switchStartNanoseconds = 0;
    int m_frameLimit;
    int m_framesShown = 0;
    int m_framesHidden = 0;
    // What the window says: whether the tile is in sight, and whether the window is painted.
    bool m_onScreen = true;
    bool m_painting = true;
    // The first picture, a step, a seek: the next one goes up at once, whether due or paused.
    bool m_showNextAtOnce = true;
};
