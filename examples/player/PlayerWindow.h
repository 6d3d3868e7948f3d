#pragma once

#include "VideoWindow.h"

class QOpenGLWidget;

// The player's window for one input: the tile's widget on its black bars,
// with a status line under it. A double-click goes full screen.
class PlayerWindow : public VideoWindow
{
    Q_OBJECT

public:
    // Lays out `videoArea`, the tile's widget on its bars, which holds `video`.
    PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QWidget* parent = nullptr);

    QOpenGLWidget* video() const { return m_video; }

protected:
    QWidget* shownArea() const override { return m_videoArea; }
    QList<QOpenGLWidget*> videos() const override { return {m_video}; }
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QOpenGLWidget* m_video;
    QWidget* m_videoArea;
};
