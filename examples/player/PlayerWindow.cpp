#include "PlayerWindow.h"

#include "Screenshot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// As in ffplay and mpv.
constexpr double shortSeekSeconds = 10.0;
constexpr double longSeekSeconds = 60.0;
// Until the first picture comes.
constexpr QSize defaultVideoAreaSize{960, 540};

// The frame's pixels at their display shape: one side stretched, none
// shrunk, as FFmpeg's tools and mpv size their windows.
QSize displaySize(QSize frameSize, double displayAspectRatio)
{
    const double stretchedWidth = frameSize.height() * displayAspectRatio;
    if (stretchedWidth >= frameSize.width())
        return {qRound(stretchedWidth), frameSize.height()};
    return {frameSize.width(), qRound(frameSize.width() / displayAspectRatio)};
}

} // namespace

PlayerWindow::PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QSize videoAreaSize, QWidget* parent)
    : QWidget(parent)
    , m_video(video)
    , m_videoArea(videoArea)
    , m_status(new QLabel(this))
    , m_videoAreaSize(videoAreaSize)
{
    setPaused(false);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_videoArea, 1);
    m_status->setContentsMargins(6, 3, 6, 3);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long status line is cut off rather than widening a narrow picture's window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_status);
    setVideoAreaSize(videoAreaSize.isValid() ? videoAreaSize : defaultVideoAreaSize);
}

void PlayerWindow::fitFirstPicture(QSize frameSize, double displayAspectRatio)
{
    if (m_fitted || isFullScreen() || frameSize.isEmpty() || !(displayAspectRatio > 0.0))
        return;
    m_fitted = true;
    if (m_videoAreaSize.isValid()) {
        // Applied again now that the status line has its text, and so its height.
        setVideoAreaSize(m_videoAreaSize);
        return;
    }
    const QSize decoration = frameGeometry().size() - size();
    const QSize room = screen()->availableGeometry().size() - decoration - QSize(0, m_status->sizeHint().height());
    QSize wanted = displaySize(frameSize, displayAspectRatio);
    if (wanted.width() > room.width() || wanted.height() > room.height())
        wanted.scale(room, Qt::KeepAspectRatio);
    setVideoAreaSize(wanted);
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

void PlayerWindow::setVideoAreaSize(QSize size)
{
    // The layout gives the status line its height and the video area the rest.
    resize(size.width(), size.height() + m_status->sizeHint().height());
}

void PlayerWindow::toggleFullScreen()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}
