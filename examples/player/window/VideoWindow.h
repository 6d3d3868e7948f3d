#pragma once

#include "window/PlayerCommands.h"
#include "convert/PushPath.h"

#include <QList>
#include <QWidget>

class QLabel;
class QOpenGLWidget;

// What the player's two windows share: a video area with one status line
// under it, the keys (looked up in one table and turned into requests),
// full screen, the title that says "paused", and the screenshot.
class VideoWindow : public QWidget
{
    Q_OBJECT

public:
    // Sets the status text; a repaint of the label is one more composition of the window, so only on a change.
    void setStatus(const QString& text);
    void setPaused(bool paused);
    // The title without "(paused)".
    void setTitle(const QString& title);
    // The video area as it is on screen, bars included, as PNG; empty on
    // success, else what went wrong.
    QString saveScreenshot(const QString& path) const;

Q_SIGNALS:
    void togglePathRequested();
    void pathRequested(PathChoice path);
    void pauseToggleRequested();
    void stepRequested();
    void seekRequested(double seconds);
    void snapshotRequested();
    // q or Esc: the run ends as it does at --quit-after (with its screenshot).
    void quitRequested();
    void labelsToggleRequested();
    // On a wall. `tile` counts from 0 on the page shown.
    void tileRequested(int tile);
    void selectionMoveRequested(int columns, int rows);
    void selectedAloneRequested();
    void pageTurnRequested(int pages);
    // The window went full screen or came back, by a key or by the window manager.
    void fullScreenChanged(bool fullScreen);

protected:
    VideoWindow(WindowKind kind, const QString& title, QWidget* parent);
    // Puts `videoArea` above the status line and sizes the window for a video area of `size`.
    void setVideoArea(QWidget* videoArea, QSize size);
    // Sizes the window so that the video area, given all but the status line, is `size`.
    void resizeVideoArea(QSize size);
    int statusLineHeight() const;
    // What the screenshot shows, and the GL widgets drawn into it.
    virtual QWidget* shownArea() const = 0;
    virtual QList<QOpenGLWidget*> videos() const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void toggleFullScreen();

private:
    void perform(const KeyCommand& command);

    WindowKind m_kind;
    QString m_title;
    bool m_paused = false;
    QLabel* m_status;
};
