#pragma once

#include "playback/FrameMailbox.h"
#include "source/FrameSource.h"
#include "playback/PlaybackController.h"
#include "playback/PlaybackSettings.h"
#include "playback/StatusText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AspectRatioContainer;
class DecodeWorker;
class PresentScheduler;
class QOpenGLWidget;
class QWidget;
class TileOverlays;

// One playback on screen: its source, the worker that decodes it, the mailbox
// between them, the controller that paces it, and the library's widget it
// shows in, kept at the picture's shape on black. The worker is stopped before
// anything it uses goes away, whatever order things are declared or deleted
// in, and the widget is released even when a window took it over.
class Tile : public QObject
{
    Q_OBJECT

public:
    // `name` is how the tile, --stats and the status line name the input: a
    // playlist's name for it, or `input` (the input with its secrets masked;
    // empty: the same as `name`).
    Tile(std::unique_ptr<FrameSource> source, const QString& name, const PlaybackSettings& settings,
         PresentScheduler& scheduler, const QString& input = {}, QObject* parent = nullptr);
    ~Tile() override;

    // The widget on its black bars, for a window's layout to take.
    QWidget* view() const;
    QOpenGLWidget* video() const;
    PlaybackController& controller() { return *m_controller; }
    const PlaybackController& controller() const { return *m_controller; }
    const FrameSource& source() const { return *m_source; }
    const QString& name() const { return m_name; }
    const QString& input() const { return m_input; }
    StatusFacts facts() const;

    // Plays from the event loop once the widget has its GL context (out of
    // sight, its source is read meanwhile).
    void start();
    // Tells the worker to stop without waiting for it, so that many tiles stop at once.
    void requestStop();
    // Stops the worker and waits for it; the picture stays. Also done on deletion.
    void stop();
    // Out of sight (on another page of a wall, or behind a tile shown alone)
    // the tile's pictures are not pushed and its source decodes nothing (a
    // file holds still, a live stream reads on); back in sight the newest
    // picture goes up, and a live stream decodes again from its next key frame.
    void setInSight(bool inSight);
    void setPathChoice(PathChoice choice);
    // Forces the other push path than the one shown.
    void togglePath();

    bool hasFinished() const { return m_finished; }

    // Shown alone or full screen, the tile's pictures come at their decoded
    // size, from a camera's main stream; otherwise those larger than its
    // video area are scaled down to it on the worker (unless the player was
    // told --full-size), and follow it when it is resized, and a camera with
    // a sub-stream plays that.
    void setFullSizePictures(bool fullSize);

    void setNameShown(bool shown);
    bool isNameShown() const;
    void setHighlighted(bool highlighted);
    // Says on the picture what trouble the tile is in, or clears it; called
    // once a second, so that an overlay changes at most that often. The
    // first new picture clears it at once. A camera with a sub-stream turns
    // to its other stream here when the one playing keeps failing.
    void updateTrouble();

Q_SIGNALS:
    // Playback stopped: at the end, after the frame limit, or with `error`.
    void finished(const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWorker();
    void updateShownLimit();

    std::unique_ptr<FrameSource> m_source;
    FrameMailbox m_mailbox;
    QPointer<QOpenGLWidget> m_video;
    QPointer<AspectRatioContainer> m_view;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<DecodeWorker> m_worker;
    std::unique_ptr<TileOverlays> m_overlays;
    QMetaObject::Connection m_clearOnPicture;
    QElapsedTimer m_sinceLastPicture;
    qint64 m_framesAtLastCheck = 0;
    QString m_name;
    QString m_input;
    bool m_inSight = true;
    bool m_workerStarted = false;
    bool m_finished = false;
    bool m_fullSizeAlways;
    bool m_fullSizePictures = false;
};
