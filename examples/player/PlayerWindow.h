#pragma once

#include "PlayerOptions.h"

#include <QSize>
#include <QWidget>

class QLabel;
class QOpenGLWidget;

// The player's window for one input: the tile's widget on its black bars,
// with a status line under it. It turns the keys people know from ffplay and
// mpv into requests, and goes full screen itself. Its video area takes the
// first picture's display size, so that a picture that fits the screen is
// shown 1:1, neither minified nor magnified.
class PlayerWindow : public QWidget
{
    Q_OBJECT

public:
    // Lays out `videoArea`, the tile's widget on its bars, which holds `video`.
    // A valid `videoAreaSize` is taken instead of the first picture's size.
    PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QSize videoAreaSize = {}, QWidget* parent = nullptr);

    QOpenGLWidget* video() const { return m_video; }

    void setStatus(const QString& text);
    void setPaused(bool paused);
    // Sizes the video area for the first picture, of `frameSize` pixels seen
    // at `displayAspectRatio`: to its display size, shrunk to what the screen
    // has room for. Later pictures leave the window as the user has it.
    void fitFirstPicture(QSize frameSize, double displayAspectRatio);
    // The video area as it is on screen, bars included, as PNG.
    bool saveScreenshot(const QString& path) const;

Q_SIGNALS:
    void togglePathRequested();
    void pathRequested(PathChoice path);
    void pauseToggleRequested();
    void stepRequested();
    void seekRequested(double seconds);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void toggleFullScreen();
    void setVideoAreaSize(QSize size);

    QOpenGLWidget* m_video;
    QWidget* m_videoArea;
    QLabel* m_status;
    QSize m_videoAreaSize;
    bool m_fitted = false;
};
