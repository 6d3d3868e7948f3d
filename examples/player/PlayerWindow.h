#pragma once

#include "PlayerOptions.h"

#include <QWidget>

class QLabel;
class QOpenGLWidget;

// The player's window: the library's display widget with a status line under it.
class PlayerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // createOpenGLWidget() hands out a QOpenGLWidget, whose isValid() and
    // grabFramebuffer() the player uses.
    QOpenGLWidget* video() const { return m_video; }
    void setStatus(const QString& text);
    bool saveScreenshot(const QString& path) const;

Q_SIGNALS:
    void togglePathRequested();
    void pathRequested(PushPath path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QOpenGLWidget* m_video;
    QLabel* m_status;
};
