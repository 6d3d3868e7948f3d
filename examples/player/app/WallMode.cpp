/*
 * Plays several inputs as tiles of one window, where pausing and stepping reach just the file
 * tiles and live ones run on. Two optional timers drive it: one turns the pages, the other prints
 * a total line with the slowest tile's rate. Every tile's end comes to one handler, which reports
 * errors as they occur but decides about ending the run when the last tile has finished. The pause
 * flag is shared by the controls and the samples, so that a paused file is not measured as a slow
 * one.
 */
#include "app/WallMode.h"

#include "base/PlayerMessages.h"
#include "playback/StatusText.h"
#include "tile/Tile.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace {

// The upper limit of the video area; a smaller screen reduces it.
constexpr QSize wallArea{1920, 1080};

QSize videoAreaOnThisScreen()
{
    // Takes 40 pixels off the height, then the smaller of each dimension: 1366x768 available gives
    // 1366x728, while 2560x1440 gives 1920x1080.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(0, 40);
    return wallArea.boundedTo(available);
}

} // namespace

WallMode::WallMode(std::vector<PlayerInput> inputs, const PlayerOptions& options, ThreadBudget threads)
    : PlayerMode(std::move(inputs), options, threads, true)
    , m_window(std::make_unique<WallWindow>(tiles(), videoAreaOnThisScreen(), options.grid))
{
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        // The index is captured by value, so each connection keeps its own tile number after the
        // loop has moved on.
        QObject::connect(m_tiles[i].get(), &Tile::finished, m_window.get(),
                         [this, i](const QString& error) { onTileFinished(int(i), error); });
    }
    WallWindow* window = m_window.get();
    QObject::connect(window, &VideoWindow::pauseToggleRequested, window, [this] { setFilesPaused(!m_paused); });
    QObject::connect(window, &VideoWindow::stepRequested, window, [this] { stepFiles(); });
    // The sequence mode of a surveillance client: pages turn by themselves, but not under a tile shown alone.
    QObject::connect(&m_cycleTimer, &QTimer::timeout, window, [window] {
        // A negative index means that no tile is shown alone.
        if (window->aloneTile() < 0)
            window->turnPage(1);
    });
    // A single page has nothing to turn to, so the timer stays off. Seconds become whole
    // milliseconds: 2.5 gives 2500.
    if (options.cycleSeconds > 0.0 && window->pageCount() > 1)
        m_cycleTimer.start(int(options.cycleSeconds * 1000.0));
    QObject::connect(&m_statsTimer, &QTimer::timeout, m_window.get(), [this] {
        const double seconds = secondsPlayed();
        printTotal(seconds, m_slowest.sample(tileSamples(), seconds));
    });
    if (options.statsEverySeconds > 0.0)
        m_statsTimer.start(int(options.statsEverySeconds * 1000.0));
}

WallMode::~WallMode() = default;

std::vector<Tile*> WallMode::tiles() const
{
    std::vector<Tile*> tiles;
    for (const auto& tile : m_tiles)
        tiles.push_back(tile.get());
    return tiles;
}

int WallMode::selectedTile() const
{
    // A tile shown alone takes precedence over the one selected in the grid.
    return m_window->aloneTile() >= 0 ? m_window->aloneTile() : m_window->selectedTile();
}

// Live inputs go on: a camera cannot be paused, and what it sends meanwhile would only be dropped.
void WallMode::setFilesPaused(bool paused)
{
    m_paused = paused;
    for (const auto& tile : m_tiles) {
        if (!tile->source().isLive())
            tile->controller().setPaused(paused);
    }
    m_window->setPaused(paused);
}

void WallMode::stepFiles()
{
    // Stepping implies a pause, so the next pause toggle after a step resumes playback.
    m_paused = true;
    for (const auto& tile : m_tiles) {
        if (!tile->source().isLive())
            tile->controller().stepFrame();
    }
    m_window->setPaused(true);
}

void WallMode::onTileFinished(int tile, const QString& error)
{
    if (!error.isEmpty()) {
        // Tiles count from 0 inside and from 1 in messages, as in printStats.
        reportError(QStringLiteral("tile %1: %2").arg(tile + 1).arg(error), playbackError);
        m_anyFailed = true;
    }
    // One tile still playing keeps the run going, even after another has failed.
    for (const auto& each : m_tiles) {
        if (!each->hasFinished())
            return;
    }
    // As with one input, a wall of files that all ended stays up unless running headless.
    if (m_options.frameLimit > 0 || m_anyFailed)
        endRun(m_anyFailed ? playbackError : 0);
}

void WallMode::updateStatus()
{
    std::vector<TileStatus> status;
    // Each entry points at its controller's own statistics, so the list is used up within this
    // call.
    for (const auto& tile : m_tiles)
        status.push_back({tile->facts(), &tile->controller().stats()});
    const qint64 flushes = m_window->flushCount();
    // Passes the flushes since the previous update, not the total: 1000 before and 1060 now gives
    // 60.
    m_window->setStatus(wallStatusLine(status, double(flushes - m_flushesBefore)));
    m_flushesBefore = flushes;
}

std::vector<TileSample> WallMode::tileSamples() const
{
    std::vector<TileSample> samples;
    for (const auto& tile : m_tiles) {
        const StatusFacts facts = tile->facts();
        // The wall's pause flag does not apply to live tiles, which keep playing.
        const bool paused = m_paused && !facts.live;
        // The second value says whether the tile should be delivering pictures now: its link shows
        // no trouble, it has not ended and it is not paused.
        samples.push_back({tile->controller().stats().wholeRun().frames,
                           troubleText(facts.link).isEmpty() && !tile->hasFinished() && !paused});
    }
    return samples;
}

void WallMode::printTotal(double seconds, double slowestFps) const
{
    qint64 frames = 0;
    qint64 dropped = 0;
    qint64 skipped = 0;
    int decodeErrors = 0;
    int reconnects = 0;
    for (const auto& tile : m_tiles) {
        const StatusFacts facts = tile->facts();
        frames += tile->controller().stats().wholeRun().frames;
        dropped += tile->controller().stats().droppedFrames();
        skipped += facts.skipped;
        decodeErrors += facts.decodeErrors;
        reconnects += facts.reconnects;
    }
    const qint64 flushes = m_window->flushCount();
    // With no time elapsed the flush rate prints as 0.0 rather than dividing by zero. A negative
    // slowestFps leaves that field out altogether.
    std::printf("total tiles=%d frames=%lld dropped=%lld skipped=%lld decode_errors=%d reconnects=%d flushes=%lld "
                "flushes_per_s=%.1f seconds=%.1f%s\n",
                int(m_tiles.size()), frames, dropped, skipped, decodeErrors, reconnects, flushes,
                seconds > 0.0 ? double(flushes) / seconds : 0.0, seconds,
                slowestFps < 0.0 ? "" : qPrintable(QStringLiteral(" slowest_fps=%1").arg(slowestFps, 0, 'f', 1)));
    // Pushes the line out at once, since stdout into a pipe or file is otherwise buffered.
    std::fflush(stdout);
}

void WallMode::printStats(double seconds) const
{
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& tile = *m_tiles[i];
        std::printf("%s\n", qUtf8Printable(tileSummaryLine(int(i + 1), tile.name(), tile.input(), tile.facts(),
                                                            tile.controller().stats(),
                                                            tile.controller().framesHidden())));
    }
    // Leaves slowestFps at its default of -1, so the closing total has no slowest_fps field.
    printTotal(seconds);
}
