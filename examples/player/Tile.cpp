/*
 * Ties one input to one OpenGL widget. Once the controller reports the widget ready, the worker
 * starts, and pictures pass from the source through the mailbox to the controller, which pushes
 * them into the widget. Stopping first unblocks the worker and then destroys it, while the source
 * and mailbox it uses still exist.
 */
#include "Tile.h"

#include "AspectRatioContainer.h"
#include "DecodeWorker.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLWidget>
#include <QTimer>

Tile::Tile(std::unique_ptr<FrameSource> source, const QString& name, const PlayerOptions& options,
           PresentScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_video(qobject_cast<QOpenGLWidget*>(createOpenGLWidget(nullptr)))
    , m_view(new AspectRatioContainer(m_video))
    , m_controller(std::make_unique<PlaybackController>(m_mailbox, m_video, options, scheduler))
    , m_worker(std::make_unique<DecodeWorker>(*m_source, m_mailbox, options))
    , m_name(name)
{
    m_view->setMinimumSize(160, 90);
    // Pictures decoded before the widget can show them would only be dropped.
    connect(m_controller.get(), &PlaybackController::started, this, [this] {
        // The widget can become ready after stop() has already destroyed the worker.
        if (m_worker)
            m_worker->start();
    });
    connect(m_controller.get(), &PlaybackController::aspectRatioChanged, m_view.data(),
            &AspectRatioContainer::setAspectRatio);
    connect(m_controller.get(), &PlaybackController::finished, this, [this](const QString& error) {
        m_finished = true;
        Q_EMIT finished(error);
    });
}

Tile::~Tile()
{
    // Does nothing if the tile was stopped before.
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
    // The worker may be reading the source meanwhile; the error count may be asked from any
    // thread.
    StatusFacts facts{m_controller->path(), m_controller->route(), m_controller->frameSize(),
                      m_source->decodeErrorCount()};
    facts.reconnects = m_source->reconnectCount();
    facts.live = m_source->isLive();
    facts.link = m_source->linkState();
    facts.latencyMilliseconds = m_controller->stats().meanLatencyMilliseconds();
    return facts;
}

void Tile::start()
{
    // Runs from the event loop, so neither started nor finished is emitted inside this call.
    QTimer::singleShot(0, m_controller.get(), &PlaybackController::start);
}

// Only asks: the worker lives on until stop().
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
    m_controller->setOnScreen(inSight);
}

void Tile::setPathChoice(PathChoice choice)
{
    if (m_worker)
        m_worker->setPathChoice(choice);
}

void Tile::togglePath()
{
    // Goes by the path of the last shown picture, not the last choice. Before any picture that
    // path is Yuv420, so the first toggle asks for Rgba.
    setPathChoice(m_controller->path() == PushPath::Yuv420 ? PathChoice::Rgba : PathChoice::Yuv420);
}
