/*
 * Carries a run from its inputs to the exit code. The constructor builds the tiles on one shared
 * scheduler; run() wires the window, starts timer, clock and tiles, and blocks in the event loop
 * until endRun() or the application leaves it. Only then are the tiles stopped, their decode
 * errors reported and the statistics printed. The window comes from the subclass through a virtual
 * call, so it can be reached from run() but not from the constructor.
 */
#include "app/PlayerMode.h"

#include "base/PlayerMessages.h"
#include "tile/Tile.h"
#include "window/VideoWindow.h"

#include "window/Screenshot.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QOpenGLWidget>
#include <QTimer>

#include <cstdio>

PlayerMode::PlayerMode(std::vector<PlayerInput> inputs, const PlayerOptions& options, ThreadBudget threads,
                       bool aligned)
    : m_options(options)
    , m_scheduler(aligned)
{
    // Filled by position, so the values must follow the order in which PlaybackSettings takes
    // them.
    const PlaybackSettings settings{options.path, options.loop, options.paced, options.frameLimit, options.fullSize,
                                    threads, options.skipDecoding};
    for (PlayerInput& input : inputs) {
        m_tiles.push_back(std::make_unique<Tile>(std::move(input.source), input.name, settings, m_scheduler, input.input));
        m_tiles.back()->setNameShown(options.labels);
    }
    QObject::connect(&m_secondTimer, &QTimer::timeout, [this] { everySecond(); });
}

PlayerMode::~PlayerMode() = default;

int PlayerMode::run()
{
    // 2.5 seconds become 2500 ms. The option parser accepts at most 1e6 seconds, and the resulting
    // 1e9 ms still fit an int.
    if (m_options.quitAfterSeconds > 0.0)
        QTimer::singleShot(int(m_options.quitAfterSeconds * 1000.0), &window(), [this] { endRun(0); });
    QObject::connect(&window(), &VideoWindow::quitRequested, &window(), [this] { endRun(0); });
    QObject::connect(&window(), &VideoWindow::snapshotRequested, &window(), [this] { writeSnapshot(selectedTile()); });
    QObject::connect(&window(), &VideoWindow::labelsToggleRequested, &window(), [this] { toggleNames(); });
    updateStatus();
    m_scheduler.watchCompositions(&window());
    m_secondTimer.start(1000);
    window().show();
    m_clock.start();
    for (const auto& tile : m_tiles)
        tile->start();
    const int exitCode = QApplication::exec();
    // Taken before the tiles are stopped, so that waiting for them does not lower the measured
    // rates.
    const double seconds = secondsPlayed();
    // Every worker is told first, so that they stop together rather than one after another.
    for (const auto& tile : m_tiles)
        tile->requestStop();
    for (const auto& tile : m_tiles) {
        tile->stop();
        // Damage the decoder concealed does not stop playback, but the user should know of it.
        if (const int decodeErrors = tile->source().decodeErrorCount(); decodeErrors > 0) {
            const QString prefix = m_tiles.size() > 1 ? tile->name() + QStringLiteral(": ") : QString();
            reportError(prefix + QStringLiteral("%1 decode error(s): damaged data was passed over").arg(decodeErrors),
                        0);
        }
    }
    if (m_options.printStats)
        printStats(seconds);
    return exitCode;
}

void PlayerMode::everySecond()
{
    for (const auto& tile : m_tiles)
        tile->updateTrouble();
    updateStatus();
}

void PlayerMode::toggleNames()
{
    // The first tile decides for the rest, so mixed states become uniform; there must be at least
    // one tile.
    const bool shown = !m_tiles.front()->isNameShown();
    for (const auto& tile : m_tiles)
        tile->setNameShown(shown);
}

void PlayerMode::writeSnapshot(int tile) const
{
    QOpenGLWidget* video = m_tiles[size_t(tile)]->video();
    // The milliseconds keep two snapshots within one second from sharing a name.
    QString name = QStringLiteral("openglwidget_player-%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // Tiles count from 0 in the code and from 1 in file names: tile 0 becomes "-tile1".
    if (m_tiles.size() > 1)
        name += QStringLiteral("-tile%1").arg(tile + 1);
    const QString path = QDir::current().absoluteFilePath(name + QStringLiteral(".png"));
    if (const QString error = writeScreenshot(video, {video}, path); !error.isEmpty()) {
        reportError(error, 0);
        return;
    }
    std::printf("snapshot written to %s\n", qUtf8Printable(path));
    // Output to a pipe or file is buffered, and without the flush the line could stay unseen until
    // exit.
    std::fflush(stdout);
}

void PlayerMode::endRun(int exitCode)
{
    if (!m_options.screenshot.isEmpty()) {
        // Taken while the event loop still runs and run() has not yet stopped the tiles. If saving
        // fails, the error's status replaces the exit code asked for.
        if (const QString error = window().saveScreenshot(m_options.screenshot); !error.isEmpty()) {
            QApplication::exit(reportError(error, playbackError));
            return;
        }
        std::fprintf(stderr, "screenshot written to %s\n", qUtf8Printable(m_options.screenshot));
    }
    QApplication::exit(exitCode);
}
