#include "PlaybackController.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QElapsedTimer>
#include <QOpenGLWidget>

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

PlaybackController::PlaybackController(FrameSource& source, QOpenGLWidget* video, const PlayerOptions& options,
                                       QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_video(video)
    , m_pacer(options.paced)
    , m_loop(options.loop)
    , m_frameLimit(options.frameLimit)
    , m_choice(options.path)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackController::step);
}

void PlaybackController::start()
{
    if (!m_video->isValid()) {
        QTimer::singleShot(readinessPollMilliseconds, this, &PlaybackController::start);
        return;
    }
    m_timer.start(0);
}

void PlaybackController::setPath(PushPath path)
{
    m_choice = path == PushPath::Yuv420 ? PathChoice::Yuv420 : PathChoice::Rgba;
}

void PlaybackController::togglePath()
{
    setPath(m_path == PushPath::Yuv420 ? PushPath::Rgba : PushPath::Yuv420);
}

void PlaybackController::step()
{
    if (!m_hasPending && !takeNextPicture())
        return;
    const int wait = m_pacer.millisecondsUntil(m_pending.presentationSeconds);
    if (wait > 0) {
        m_timer.start(wait);
        return;
    }
    m_hasPending = false;
    if (!present())
        return;
    if (m_frameLimit > 0 && m_framesShown >= m_frameLimit) {
        finish({});
        return;
    }
    m_timer.start(0);
}

// False when playback ended instead; finished() has then been sent.
bool PlaybackController::takeNextPicture()
{
    bool ok = m_source.read(m_pending);
    if (!ok && m_source.errorString().isEmpty() && m_loop) {
        ok = m_source.rewind() && m_source.read(m_pending);
        m_pacer.restart();
    }
    if (!ok) {
        finish(m_source.errorString());
        return false;
    }
    m_hasPending = true;
    return true;
}

bool PlaybackController::present()
{
    bool converted = false;
    const qint64 convertNanoseconds =
        nanosecondsOf([&] { converted = m_converter.convert(*m_pending.picture, m_choice, m_frame); });
    if (!converted) {
        finish(m_converter.errorString());
        return false;
    }
    const qint64 uploadNanoseconds = nanosecondsOf([&] {
        if (m_frame.path == PushPath::Yuv420)
            refreshYUV420Image(m_video, &m_frame.yuv);
        else
            refreshRGBAImage(m_video, m_frame.rgba);
    });
    m_path = m_frame.path;
    m_route = m_frame.route;
    m_frameSize = m_frame.size();
    ++m_framesShown;
    if (m_stats.record(convertNanoseconds, uploadNanoseconds))
        Q_EMIT statsUpdated();
    return true;
}

void PlaybackController::finish(const QString& error)
{
    m_timer.stop();
    Q_EMIT finished(error);
}
