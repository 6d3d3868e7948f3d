#include "PlayerWindow.h"

#include "Screenshot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// As in ffplay and mpv.
constexpr double shortSeekSeconds = 10.0;
constexpr double longSeekSeconds = 60.0;

} // namespace

PlayerWindow::PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QWidget* parent)
    : QWidget(parent)
    , m_video(video)
    , m_videoArea(videoArea)
    , m_status(new QLabel(this))
{
    setPaused(false);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_videoArea, 1);
    m_status->setContentsMargins(6, 3, 6, 3);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_videoArea->resize(960, 540);
    resize(960, 540 + m_status->sizeHint().height());
}

void PlayerWindow::setStatus(const QString& text)
{
    m_status->setText(text);
}

void PlayerWindow::setPaused(bool paused)
{
    // The title says it, as the picture stays and the status line keeps its last figures.
    setWindowTitle(paused ? QStringLiteral("OpenGLWidget player (paused)") : QStringLiteral("OpenGLWidget player"));
}

bool PlayerWindow::saveScreenshot(const QString& path) const
{
    return screenshotOf(m_videoArea, {m_video}).save(path, "PNG");
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_P:
        Q_EMIT pauseToggleRequested();
        break;
    case Qt::Key_Period:
        Q_EMIT stepRequested();
        break;
    case Qt::Key_Left:
        Q_EMIT seekRequested(-shortSeekSeconds);
        break;
    case Qt::Key_Right:
        Q_EMIT seekRequested(shortSeekSeconds);
        break;
    case Qt::Key_Down:
        Q_EMIT seekRequested(-longSeekSeconds);
        break;
    case Qt::Key_Up:
        Q_EMIT seekRequested(longSeekSeconds);
        break;
    case Qt::Key_F:
        toggleFullScreen();
        break;
    case Qt::Key_Tab:
        Q_EMIT togglePathRequested();
        break;
    case Qt::Key_Y:
        Q_EMIT pathRequested(PathChoice::Yuv420);
        break;
    case Qt::Key_R:
        Q_EMIT pathRequested(PathChoice::Rgba);
        break;
    case Qt::Key_Q:
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PlayerWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        toggleFullScreen();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void PlayerWindow::toggleFullScreen()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}
