#include "tile/Tile.h"

#include "tile/AspectRatioContainer.h"
#include "playback/DecodeWorker.h"
#include "tile/TileOverlays.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLWidget>
#include <QEvent>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <utility>

Tile::Tile(std::unique_ptr<FrameSource> source, const QString& name, const PlaybackSettings& settings,
           PresentScheduler& scheduler, const QString& input, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_video(qobject_cast<QOpenGLWidget*>(createOpenGLWidget(nullptr)))
    , m_view(new AspectRatioContainer(m_video))
    , m_controller(std::make_unique<PlaybackController>(m_mailbox, m_video, settings, scheduler))
    , m_worker(std::make_unique<DecodeWorker>(*m_source, m_mailbox, settings))
    , m_overlays(std::make_unique<TileOverlays>(*m_view))
    , m_name(name)
    , m_input(input.isEmpty() ? name : input)
    , m_fullSizeAlways(settings.fullSize)
{
    m_view->setMinimumSize(160, 90);
    m_overlays->setName(name);
    m_sinceLastPicture.start();
    // Until it is laid out, the widget's size says nothing: pictures come at their own size.
    m_video->installEventFilter(this);
    // Pictures decoded before the widget can show them would only be dropped.
    connect(m_controller.get(), &PlaybackController::started, this, &Tile::startWorker);
    connect(m_controller.get(), &PlaybackController::aspectRatioChanged, m_view.data(),
            &AspectRatioContainer::setAspectRatio);
    connect(m_controller.get(), &PlaybackController::streamSwitched, this, [this](double seconds) {
        std::fprintf(stderr, "'%s': %s\n", qUtf8Printable(m_name),
                     qUtf8Printable(streamSwitchText(m_source->streamUse(), seconds)));
    });
    connect(m_controller.get(), &PlaybackController::finished, this, [this](const QString& error) {
        m_finished = true;
        Q_EMIT finished(error);
    });
}

Tile::~Tile()
{
    stop();
    // The window may have deleted the view, and the widget with it, already.
    if (m_video)
        destroyOpenGLWidget(m_video);
    delete m_view.data();
}

QWidget* Tile::view() const
{
    return m_view;
}

QOpenGLWidget* Tile::video() const
{
    return m_video;
}

StatusFacts Tile::facts() const
{
    StatusFacts facts;
    facts.path = m_controller->path();
    facts.route = m_controller->route();
    facts.frameSize = m_controller->frameSize();
    facts.pushedSize = m_controller->pushedSize();
    facts.decodeErrors = m_source->decodeErrorCount();
    facts.skipped = m_source->skippedCount();
    facts.reconnects = m_source->reconnectCount();
    facts.live = m_source->isLive();
    facts.link = m_source->linkStatus();
    facts.latencyMilliseconds = m_controller->stats().meanLatencyMilliseconds();
    facts.streams = m_source->streamUse();
    return facts;
}

void Tile::start()
{
    // Out of sight the widget has no context to wait for yet, but a live source is to be connected and read.
    if (!m_inSight)
        startWorker();
    QTimer::singleShot(0, m_controller.get(), &PlaybackController::start);
}

void Tile::startWorker()
{
    if (m_worker && !std::exchange(m_workerStarted, true))
        m_worker->start();
}

void Tile::requestStop()
{
    // A read blocked on a stalled network gives up at once, and a worker waiting for room is let go.
    m_source->interrupt();
    m_mailbox.close();
}

void Tile::stop()
{
    if (!m_worker)
        return;
    requestStop();
    m_worker.reset();
}

void Tile::setInSight(bool inSight)
{
    m_inSight = inSight;
    m_controller->setOnScreen(inSight);
    m_source->setInSight(inSight);
    // Out of sight it shows nothing, so it is not judged by what it did not show meanwhile.
    m_framesAtLastCheck = -1;
}

void Tile::setFullSizePictures(bool fullSize)
{
    m_fullSizePictures = fullSize;
    m_source->setFullSizeWanted(fullSize);
    updateShownLimit();
}

bool Tile::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a widget being deleted sends events too, and is no QOpenGLWidget by then.
    if (event->type() == QEvent::Resize && watched == m_video)
        updateShownLimit();
    return QObject::eventFilter(watched, event);
}

// The worker takes the new size from its next picture; the widget stretches the last one meanwhile.
void Tile::updateShownLimit()
{
    if (!m_worker || !m_video)
        return;
    if (m_fullSizeAlways || m_fullSizePictures) {
        m_worker->setShownLimit({});
        return;
    }
    const qreal ratio = m_video->devicePixelRatioF();
    m_worker->setShownLimit(QSize(int(std::ceil(m_video->width() * ratio)), int(std::ceil(m_video->height() * ratio))));
}

void Tile::setNameShown(bool shown)
{
    m_overlays->setNameShown(shown);
}

bool Tile::isNameShown() const
{
    return m_overlays->isNameShown();
}

void Tile::setHighlighted(bool highlighted)
{
    m_overlays->setHighlighted(highlighted);
}

void Tile::updateTrouble()
{
    if (m_finished)
        return;
    m_source->checkStreams();
    if (!m_inSight)
        return;
    const qint64 frames = m_controller->stats().wholeRun().frames;
    if (frames != m_framesAtLastCheck) {
        m_framesAtLastCheck = frames;
        m_sinceLastPicture.restart();
    }
    const QString text = tileTroubleText(m_source->linkStatus(), int(m_sinceLastPicture.elapsed() / 1000),
                                         m_source->isLive() && !m_controller->isPaused(), steadyClockNanoseconds());
    if (text.isEmpty()) {
        // A camera's other stream playing in place of the one wanted is live: its picture is not dimmed.
        m_overlays->setTrouble(streamNote(m_source->streamUse()), false);
        return;
    }
    m_overlays->setTrouble(text, frames > 0);
    if (m_clearOnPicture)
        return;
    m_clearOnPicture = connect(m_controller.get(), &PlaybackController::pushed, this, [this] {
        disconnect(std::exchange(m_clearOnPicture, {}));
        m_overlays->setTrouble({}, false);
    });
}

void Tile::setPathChoice(PathChoice choice)
{
    if (m_worker)
        m_worker->setPathChoice(choice);
}

void Tile::togglePath()
{
    setPathChoice(m_controller->path() == PushPath::Yuv420 ? PathChoice::Rgba : PathChoice::Yuv420);
}
