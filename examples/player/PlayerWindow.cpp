/*
 * Hands the base window its video area with a size of 960 by 540, and toggles full screen on a
 * left double-click; other buttons keep the base behaviour.
 */
#include "PlayerWindow.h"

#include <QMouseEvent>

PlayerWindow::PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QWidget* parent)
    : VideoWindow(WindowKind::Single, QStringLiteral("OpenGLWidget player"), parent)
    , m_video(video)
    , m_videoArea(videoArea)
{
    setVideoArea(m_videoArea, QSize(960, 540));
}

void PlayerWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        toggleFullScreen();
    else
        VideoWindow::mouseDoubleClickEvent(event);
}
