#pragma once

#include "FrameMailbox.h"
#include "FramePacer.h"
#include "PlaybackStats.h"
#include "PlayerOptions.h"
#include "PresentScheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

class QOpenGLWidget;

// The GUI side of playback: takes finished pictures from the mailbox, shows
// each when its timestamp is due by pushing it into the widget, drops those
// that are too late or due while the window is not painted, and measures
// what that costs. Pausing, stepping and seeking go through the same clock.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    PlaybackController(FrameMailbox& mailbox, QOpenGLWidget* video, const PlayerOptions& options,
                       PresentScheduler& scheduler, QObject* parent = nullptr);

    // Plays from the event loop once the widget has a usable GL context;
    // finishes with an error when it gets none.
    void start();

    void togglePause();
    // Pauses, and shows the next picture.
    void stepFrame();
    // From the position last shown or asked for; the new position's picture
    // shows at once, paused or not. Sources that cannot seek play on.
    void seekBy(double seconds);

    // What the last shown picture took: its push path and conversion route, and its size.
    PushPath path() const { return m_shown.path; }
    QString route() const { return m_shown.route; }
    QSize frameSize() const { return m_shown.size; }
    const PlaybackStats& stats() const { return m_stats; }
    // Pictures that were due while the widget was not on screen, and not pushed.
    int framesHidden() const { return m_framesHidden; }
    // From sending to pushing, over the live pictures shown; negative without any.
    double meanLatencyMilliseconds() const;

    // Off screen, due pictures are kept rather than pushed (a push uploads
    // at once, shown or not); back on screen, the newest of them is pushed.
    void setOnScreen(bool onScreen);

Q_SIGNALS:
    // The widget is ready: pictures made from now on can be shown.
    void started();
    void statsUpdated();
    void pausedChanged(bool paused);
    // The display shape of the pictures changed (width over height).
    void aspectRatioChanged(double widthOverHeight);
    // Playback stopped: at the end (a seek may go on from there), after the
    // frame limit, or with `error`.
    void finished(const QString& error);

private:
    struct Shown
    {
        PushPath path = PushPath::Yuv420;
        QString route;
        QSize size;
        double aspectRatio = 0.0;
    };

    void pause();
    void step();
    bool takeFromMailbox();
    bool isBehindNewerLivePicture() const;
    void dropPending();
    void present(bool outOfTime);
    void push(TimedFrame& frame);
    void onFrameSwapped();
    void onSwapMissed();
    void reachEnd(const QString& error);
    void finish(const QString& error);

    FrameMailbox& m_mailbox;
    QOpenGLWidget* m_video;
    FramePacer m_pacer;
    PlaybackStats m_stats;
    PresentTimer m_timer;
    QTimer m_swapWait;
    QElapsedTimer m_sinceStart;
    TimedFrame m_pending;
    TimedFrame m_held; // the newest due picture while off screen
    Shown m_shown;
    double m_position = 0.0; // the timestamp last shown or sought to
    int m_frameLimit;
    int m_framesShown = 0;
    int m_framesHidden = 0;
    qint64 m_latencyNanoseconds = 0;
    int m_latencyFrames = 0;
    bool m_hasPending = false;
    bool m_hasHeld = false;
    bool m_onScreen = true;
    bool m_started = false;
    bool m_awaitingSwap = false; // the last push is not on screen yet
    bool m_painting = true;      // the window paints what is pushed
    bool m_showNextAtOnce = true; // the first picture, a step, a seek: shown whether due or paused
    bool m_atEnd = false;    // the source has no more pictures, unless a seek goes back
    bool m_finished = false; // after an error or the frame limit
};
