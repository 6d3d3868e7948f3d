#pragma once

#include "FramePacer.h"
#include "FrameConverter.h"
#include "FrameSource.h"
#include "PlaybackStats.h"
#include "PlayerOptions.h"

#include <QObject>
#include <QSize>
#include <QTimer>

class QOpenGLWidget;

// Reads pictures from a source, shows each when its timestamp is due by
// converting it and pushing it into the widget on the chosen path, and
// measures what that costs.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    PlaybackController(FrameSource& source, QOpenGLWidget* video, const PlayerOptions& options,
                       QObject* parent = nullptr);

    // Plays from the event loop once the widget has its GL context.
    void start();

    // The path of the last frame shown, and how it was converted.
    PushPath path() const { return m_path; }
    QString route() const { return m_route; }
    // Forces one path from now on.
    void setPath(PushPath path);
    // Forces the path other than the one shown last.
    void togglePath();
    QSize frameSize() const { return m_frameSize; }
    const PlaybackStats& stats() const { return m_stats; }

Q_SIGNALS:
    void statsUpdated();
    // Playback stopped: at the end, after the frame limit, or with `error`.
    void finished(const QString& error);

private:
    void step();
    bool takeNextPicture();
    bool present();
    void finish(const QString& error);

    FrameSource& m_source;
    QOpenGLWidget* m_video;
    FrameConverter m_converter;
    FramePacer m_pacer;
    PlaybackStats m_stats;
    QTimer m_timer;
    SourceFrame m_pending;
    bool m_hasPending = false;
    bool m_loop;
    int m_frameLimit;
    int m_framesShown = 0;
    PathChoice m_choice;
    PushPath m_path = PushPath::Yuv420;
    QString m_route;
    ConvertedFrame m_frame;
    QSize m_frameSize;
};
