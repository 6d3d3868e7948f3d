/*
 * Plays a single input by wiring its tile, the tile's playback controller and the window together
 * with Qt signals. Window requests go to the tile or controller, while pause changes, aspect ratio
 * and statistics come back to the window. The tile's end either exits the application with an
 * error or refreshes the status line, and then ends the run if a frame limit is set.
 */
#include "app/SingleInputMode.h"

#include "base/PlayerMessages.h"
#include "playback/StatusText.h"
#include "tile/Tile.h"

#include <QApplication>

#include <cstdio>

namespace {

// Moves the input in with push_back, because a braced list would copy its element.
std::vector<PlayerInput> alone(PlayerInput input)
{
    std::vector<PlayerInput> inputs;
    inputs.push_back(std::move(input));
    return inputs;
}

} // namespace

// The base is constructed first and takes over the input, so tile() already has a tile to return
// when the window is made.
SingleInputMode::SingleInputMode(PlayerInput input, const PlayerOptions& options, ThreadBudget threads)
    : PlayerMode(alone(std::move(input)), options, threads, false)
    , m_window(std::make_unique<PlayerWindow>(tile().view(), tile().video(), options.videoSize))
{
    PlayerWindow* window = m_window.get();
    Tile* tile = &this->tile();
    PlaybackController* controller = &tile->controller();
    // The window is the context object, so this connection goes when the window does, before the
    // base's tiles are destroyed.
    QObject::connect(controller, &PlaybackController::statsUpdated, window, [this] { updateStatus(); });
    QObject::connect(window, &VideoWindow::togglePathRequested, tile, &Tile::togglePath);
    QObject::connect(window, &VideoWindow::pathRequested, tile, &Tile::setPathChoice);
    QObject::connect(window, &VideoWindow::pauseToggleRequested, controller, &PlaybackController::togglePause);
    QObject::connect(window, &VideoWindow::stepRequested, controller, &PlaybackController::stepFrame);
    QObject::connect(window, &VideoWindow::seekRequested, controller, &PlaybackController::seekBy);
    QObject::connect(controller, &PlaybackController::pausedChanged, window, &VideoWindow::setPaused);
    QObject::connect(controller, &PlaybackController::aspectRatioChanged, window, [window, controller](double ratio) {
        window->fitFirstPicture(controller->frameSize(), ratio);
    });
    QObject::connect(tile, &Tile::finished, window, [this](const QString& error) {
        if (!error.isEmpty()) {
            // Exits at once with playbackError, which reportError hands back after printing the
            // message.
            QApplication::exit(reportError(error, playbackError));
            return;
        }
        updateStatus();
        // Stopping at the end of a file is left to the user unless running headless.
        if (m_options.frameLimit > 0)
            endRun(0);
    });
}

SingleInputMode::~SingleInputMode() = default;

void SingleInputMode::updateStatus()
{
    m_window->setStatus(statusLine(tile().facts(), tile().controller().stats()));
}

void SingleInputMode::printStats(double) const
{
    std::printf("%s\n", qUtf8Printable(summaryLine(tile().facts(), tile().controller().stats())));
}
