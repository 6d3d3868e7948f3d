/*
 * Lays out a video area above a status line and turns key presses into signals. A key goes from
 * keyPressEvent() through commandForKey(), which knows the kind of window, to perform(), which
 * emits the matching signal; full screen alone is carried out here. A subclass hands its widget to
 * setVideoArea() and tells through shownArea() and videos() what a screenshot takes in.
 */
#include "window/VideoWindow.h"

#include "window/Screenshot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// As in ffplay and mpv.
constexpr double shortSeekSeconds = 10.0;
constexpr double longSeekSeconds = 60.0;

} // namespace

VideoWindow::VideoWindow(WindowKind kind, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_title(title)
    , m_status(new QLabel(this))
{
    // Also gives the window its first title.
    setPaused(false);
    setFocusPolicy(Qt::StrongFocus);
    m_status->setContentsMargins(6, 3, 6, 3);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long status line is cut off rather than widening a narrow picture's window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void VideoWindow::setVideoArea(QWidget* videoArea, QSize size)
{
    // To be called once: a widget that has a layout does not take a second.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives spare height to the video, while the status line keeps its own.
    layout->addWidget(videoArea, 1);
    layout->addWidget(m_status);
    // The layout places the area only once it is activated; until then the area has its size from
    // here.
    videoArea->resize(size);
    resizeVideoArea(size);
}

void VideoWindow::resizeVideoArea(QSize size)
{
    resize(size.width(), size.height() + statusLineHeight());
}

int VideoWindow::statusLineHeight() const
{
    // The size hint is known before the layout has given the label a height.
    return m_status->sizeHint().height();
}

void VideoWindow::setStatus(const QString& text)
{
    if (m_status->text() != text)
        m_status->setText(text);
}

void VideoWindow::setPaused(bool paused)
{
    m_paused = paused;
    // The title says it, as the picture stays and the status line keeps its last figures.
    setWindowTitle(paused ? m_title + QStringLiteral(" (paused)") : m_title);
}

void VideoWindow::setTitle(const QString& title)
{
    m_title = title;
    // Composes the title anew with the pause state unchanged, so a paused window keeps its "
    // (paused)".
    setPaused(m_paused);
}

QString VideoWindow::saveScreenshot(const QString& path) const
{
    return writeScreenshot(shownArea(), videos(), path);
}

void VideoWindow::keyPressEvent(QKeyEvent* event)
{
    const KeyCommand command = commandForKey(event->key(), m_kind);
    // QWidget ignores a key it has no use for, so that it can go on to a parent.
    if (command.command == Command::None)
        QWidget::keyPressEvent(event);
    else
        perform(command);
}

void VideoWindow::perform(const KeyCommand& command)
{
    // There is no default case, so a compiler can warn when a new Command is not handled here.
    switch (command.command) {
    case Command::None:
        break;
    case Command::PauseResume:
        Q_EMIT pauseToggleRequested();
        break;
    case Command::Step:
        Q_EMIT stepRequested();
        break;
    case Command::SeekBack:
        // Seeks are relative, in seconds: a negative value goes back.
        Q_EMIT seekRequested(-shortSeekSeconds);
        break;
    case Command::SeekForward:
        Q_EMIT seekRequested(shortSeekSeconds);
        break;
    case Command::SeekBackLong:
        Q_EMIT seekRequested(-longSeekSeconds);
        break;
    case Command::SeekForwardLong:
        Q_EMIT seekRequested(longSeekSeconds);
        break;
    case Command::FullScreen:
        toggleFullScreen();
        break;
    case Command::SwitchPath:
        Q_EMIT togglePathRequested();
        break;
    case Command::ForceYuv:
        Q_EMIT pathRequested(PathChoice::Yuv420);
        break;
    case Command::ForceRgba:
        Q_EMIT pathRequested(PathChoice::Rgba);
        break;
    case Command::Quit:
        Q_EMIT quitRequested();
        break;
    case Command::Snapshot:
        Q_EMIT snapshotRequested();
        break;
    case Command::ToggleLabels:
        Q_EMIT labelsToggleRequested();
        break;
    case Command::ShowTile:
        Q_EMIT tileRequested(command.argument);
        break;
    case Command::SelectLeft:
        // The move is given as columns, then rows, with rows counted downwards, so up is -1.
        Q_EMIT selectionMoveRequested(-1, 0);
        break;
    case Command::SelectRight:
        Q_EMIT selectionMoveRequested(1, 0);
        break;
    case Command::SelectUp:
        Q_EMIT selectionMoveRequested(0, -1);
        break;
    case Command::SelectDown:
        Q_EMIT selectionMoveRequested(0, 1);
        break;
    case Command::ShowSelected:
        Q_EMIT selectedAloneRequested();
        break;
    case Command::NextPage:
        Q_EMIT pageTurnRequested(1);
        break;
    case Command::PreviousPage:
        Q_EMIT pageTurnRequested(-1);
        break;
    }
}

void VideoWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool wasFullScreen = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowFullScreen;
        // Minimising and maximising send this event too, so the old and new states are compared.
        // Watching the event also catches a change that did not come from toggleFullScreen().
        if (wasFullScreen != isFullScreen())
            Q_EMIT fullScreenChanged(isFullScreen());
    }
    QWidget::changeEvent(event);
}

void VideoWindow::toggleFullScreen()
{
    // Flips the full screen bit alone: a maximised window keeps that state and returns to it.
    // Listeners hear of the change from changeEvent().
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}
