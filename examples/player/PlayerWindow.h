#pragma once

#include "PlayerOptions.h"

#include <QWidget>

class QLabel;
class QOpenGLWidget;

// The player's window for one input: the tile's widget on its black bars,
// with a status line under it. It turns the keys people know from ffplay and
// mpv into requests, and goes full screen itself.
class PlayerWindow : public QWidget
{
    Q_OBJECT

public:
    // Lays out `videoArea`, the tile's widget on its bars, which holds `video`.
    PlayerWindow(QWidget* videoArea, QOpenGLWidget* video, QWidget* parent = nullptr);

    QOpenGLWidget* video() const { return m_video; }

    void setStatus(const QString& text);
    void setPaused(bool paused);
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

    QOpenGLWidget* m_video;
    QWidget* m_videoArea;
    QLabel* m_status;
};
