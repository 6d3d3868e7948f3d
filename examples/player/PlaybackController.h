#pragma once

#include "FrameMailbox.h"
#include "FramePacer.h"
#include "PlaybackStats.h"
#include "PlayerOptions.h"
#include "PresentScheduler.h"

#include <QObject>
#include <QSize>
#include <QString>

class QOpenGLWidget;

// The GUI side of playback: takes finished pictures from the mailbox, shows
// each when its timestamp is due by pushing it into the widget, drops those
// that are too late, and measures what that costs.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    PlaybackController(FrameMailbox& mailbox, QOpenGLWidget* video, const PlayerOptions& options,
                       PresentScheduler& scheduler, QObject* parent = nullptr);

    // Plays from the event loop once the widget has its GL context.
    void start();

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
    // The display shape of the pictures changed (width over height).
    void aspectRatioChanged(double widthOverHeight);
    // Playback stopped: at the end, after the frame limit, or with `error`.
    void finished(const QString& error);

private:
    struct Shown
    {
        PushPath path = PushPath::Yuv420;
        QString route;
        QSize size;
        double aspectRatio = 0.0;
    };

    void step();
    bool takeFromMailbox();
    void present();
    void push(TimedFrame& frame);
    bool isBehindNewerLivePicture() const;
    void onFrameSwapped();
    void finish(const QString& error);

    FrameMailbox& m_mailbox;
    QOpenGLWidget* m_video;
    FramePacer m_pacer;
    PlaybackStats m_stats;
    PresentTimer m_timer;
    TimedFrame m_pending;
    TimedFrame m_held; // the newest due picture while off screen
    Shown m_shown;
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
    bool m_finished = false;
};
