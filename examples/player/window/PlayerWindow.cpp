#include "window/PlayerWindow.h"

#include <QMouseEvent>
#include <QScreen>

namespace {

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
    : VideoWindow(WindowKind::Single, QStringLiteral("OpenGLWidget player"), parent)
    , m_video(video)
    , m_videoArea(videoArea)
    , m_videoAreaSize(videoAreaSize)
{
    setVideoArea(m_videoArea, videoAreaSize.isValid() ? videoAreaSize : defaultVideoAreaSize);
}

void PlayerWindow::fitFirstPicture(QSize frameSize, double displayAspectRatio)
{
    if (m_fitted || isFullScreen() || frameSize.isEmpty() || !(displayAspectRatio > 0.0))
        return;
    m_fitted = true;
    if (m_videoAreaSize.isValid()) {
        // Applied again now that the status line has its text, and so its height.
        resizeVideoArea(m_videoAreaSize);
        return;
    }
    const QSize decoration = frameGeometry().size() - size();
    const QSize room = screen()->availableGeometry().size() - decoration - QSize(0, statusLineHeight());
    QSize wanted = displaySize(frameSize, displayAspectRatio);
    if (wanted.width() > room.width() || wanted.height() > room.height())
        wanted.scale(room, Qt::KeepAspectRatio);
    resizeVideoArea(wanted);
}

void PlayerWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        toggleFullScreen();
    else
        VideoWindow::mouseDoubleClickEvent(event);
}
