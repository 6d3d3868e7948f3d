#pragma once

#include "window/VideoWindow.h"

class QOpenGLWidget;

// The player's window for one input: the tile's widget on its black bars,
// with a status line under it. A double-click goes full screen. Its video
// area takes the first picture's display size, so that a picture that fits
// the screen is shown 1:1, neither minified nor magnified.
class PlayerWindow : public VideoWindow
{
    Q_OBJECT

public:
    // Lays out `videoArea`, the tile's widget on its bars, which holds `video`.
    // A valid `videoAreaSize` is taken instead of the first picture's size.
    PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QSize videoAreaSize = {}, QWidget* parent = nullptr);

    QOpenGLWidget* video() const { return m_video; }
    // Sizes the video area for the first picture, of `frameSize` pixels seen
    // at `displayAspectRatio`: to its display size, shrunk to what the screen
    // has room for. Later pictures leave the window as the user has it.
    void fitFirstPicture(QSize frameSize, double displayAspectRatio);

protected:
    QWidget* shownArea() const override { return m_videoArea; }
    QList<QOpenGLWidget*> videos() const override { return {m_video}; }
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QOpenGLWidget* m_video;
    QWidget* m_videoArea;
    QSize m_videoAreaSize;
    bool m_fitted = false;
};
