#pragma once

#include "PlayerOptions.h"

#include <QWidget>

class AspectRatioContainer;
class QLabel;
class QOpenGLWidget;

// The player's window: the library's display widget, kept at the picture's
// shape on black, with a status line under it. It turns the keys people know
// from ffplay and mpv into requests, and goes full screen itself.
class PlayerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // createOpenGLWidget() hands out a QOpenGLWidget, whose isValid(),
    // frameSwapped() and grabFramebuffer() the player uses.
    QOpenGLWidget* video() const { return m_video; }
    void setStatus(const QString& text);
    void setAspectRatio(double widthOverHeight);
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
    AspectRatioContainer* m_videoArea;
    QLabel* m_status;
};
