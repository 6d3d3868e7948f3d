// A demo host of OpenGLWidget: plays video files or network streams decoded
// with FFmpeg, several side by side as a wall, or a generated test pattern,
// pushing every frame through the library's exported functions as YUV 4:2:0
// or as RGBA.
#include "FileSource.h"
#include "InputName.h"
#include "NetworkSource.h"
#include "OpenGlCheck.h"
#include "PlayerOptions.h"
#include "PlayerWindow.h"
#include "PresentScheduler.h"
#include "StatusText.h"
#include "TestPatternSource.h"
#include "ThreadBudget.h"
#include "Tile.h"
#include "WallWindow.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int patternFramesPerSecond = 30;
constexpr int usageError = 2;
constexpr int playbackError = 1;
constexpr QSize wallArea{1920, 1080};

int reportError(const QString& message, int exitCode)
{
    std::fprintf(stderr, "openglwidget_player: %s\n", qUtf8Printable(message));
    return exitCode;
}

QList<QByteArray> argumentList(int argc, char* argv[])
{
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

// A file is opened here, so that one FFmpeg cannot play is refused before any
// window exists; a network input opens on its tile's thread, so that a camera
// that does not answer holds up nothing.
std::unique_ptr<FrameSource> openInput(const QByteArray& input, QString& error)
{
    if (FileSource::isNetworkAddress(input))
        return std::make_unique<NetworkSource>(input);
    auto file = std::make_unique<FileSource>(input);
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    // A film without sound is not to be taken for a fault.
    if (file->hasSound())
        reportError(QStringLiteral("'%1' has sound; this player shows the pictures and plays no sound")
                        .arg(inputDisplayName(input)),
                    0);
    return file;
}

void reportDecodeErrors(const QString& prefix, const FrameSource& source)
{
    // Damage the decoder concealed does not stop playback, but the user should know of it.
    if (const int decodeErrors = source.decodeErrorCount(); decodeErrors > 0)
        reportError(prefix + QStringLiteral("%1 decode error(s): damaged data was passed over").arg(decodeErrors), 0);
}

// Writes the screenshot if one was asked for, then leaves the event loop with `exitCode`.
void endRun(const PlayerOptions& options, const std::function<bool(const QString&)>& saveScreenshot, int exitCode)
{
    if (!options.screenshot.isEmpty()) {
        if (!saveScreenshot(options.screenshot)) {
            QApplication::exit(
                reportError(QStringLiteral("cannot write '%1'").arg(options.screenshot), playbackError));
            return;
        }
        std::fprintf(stderr, "screenshot written to %s\n", qUtf8Printable(options.screenshot));
    }
    QApplication::exit(exitCode);
}

int playOne(Tile& tile, const PlayerOptions& options)
{
    PlayerWindow window(tile.view(), tile.video(), options.videoSize);
    const auto showStatus = [&] { window.setStatus(statusLine(tile.facts(), tile.controller().stats())); };
    const auto save = [&](const QString& path) { return window.saveScreenshot(path); };
    QObject::connect(&tile.controller(), &PlaybackController::statsUpdated, &window, showStatus);
    QObject::connect(&window, &PlayerWindow::togglePathRequested, &tile, [&] { tile.togglePath(); });
    QObject::connect(&window, &PlayerWindow::pathRequested, &tile,
                     [&](PathChoice choice) { tile.setPathChoice(choice); });
    PlaybackController& controller = tile.controller();
    QObject::connect(&window, &PlayerWindow::pauseToggleRequested, &controller, &PlaybackController::togglePause);
    QObject::connect(&window, &PlayerWindow::stepRequested, &controller, &PlaybackController::stepFrame);
    QObject::connect(&window, &PlayerWindow::seekRequested, &controller, &PlaybackController::seekBy);
    QObject::connect(&controller, &PlaybackController::pausedChanged, &window, &PlayerWindow::setPaused);
    QObject::connect(&controller, &PlaybackController::aspectRatioChanged, &window,
                     [&](double ratio) { window.fitFirstPicture(controller.frameSize(), ratio); });
    QObject::connect(&tile, &Tile::finished, &window, [&](const QString& error) {
        if (!error.isEmpty()) {
            QApplication::exit(reportError(error, playbackError));
            return;
        }
        showStatus();
        // Stopping at the end of a file is left to the user unless running headless.
        if (options.frameLimit > 0)
            endRun(options, save, 0);
    });
    if (options.quitAfterSeconds > 0.0)
        QTimer::singleShot(int(options.quitAfterSeconds * 1000.0), &window, [&] { endRun(options, save, 0); });

    showStatus();
    window.show();
    tile.start();
    const int exitCode = QApplication::exec();
    tile.stop();
    reportDecodeErrors({}, tile.source());
    if (options.printStats)
        std::printf("%s\n", qUtf8Printable(summaryLine(tile.facts(), tile.controller().stats())));
    return exitCode;
}

std::vector<TileStatus> statusOf(const std::vector<Tile*>& tiles)
{
    std::vector<TileStatus> status;
    for (const Tile* tile : tiles)
        status.push_back({tile->facts(), &tile->controller().stats()});
    return status;
}

void printWallTotal(const std::vector<Tile*>& tiles, qint64 flushes, double seconds)
{
    qint64 frames = 0;
    qint64 dropped = 0;
    int decodeErrors = 0;
    int reconnects = 0;
    for (const Tile* tile : tiles) {
        const StatusFacts facts = tile->facts();
        frames += tile->controller().stats().wholeRun().frames;
        dropped += tile->controller().stats().droppedFrames();
        decodeErrors += facts.decodeErrors;
        reconnects += facts.reconnects;
    }
    std::printf("total tiles=%d frames=%lld dropped=%lld decode_errors=%d reconnects=%d flushes=%lld "
                "flushes_per_s=%.1f seconds=%.1f\n",
                int(tiles.size()), frames, dropped, decodeErrors, reconnects, flushes,
                seconds > 0.0 ? double(flushes) / seconds : 0.0, seconds);
    std::fflush(stdout);
}

void printWallStats(const std::vector<Tile*>& tiles, qint64 flushes, double seconds)
{
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = *tiles[i];
        std::printf("%s\n", qUtf8Printable(tileSummaryLine(int(i + 1), tile.name(), tile.facts(),
                                                            tile.controller().stats(),
                                                            tile.controller().framesHidden())));
    }
    printWallTotal(tiles, flushes, seconds);
}

int playWall(const std::vector<Tile*>& tiles, const PlayerOptions& options)
{
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(0, 40);
    WallWindow window(tiles, wallArea.boundedTo(available));
    const auto save = [&](const QString& path) { return window.saveScreenshot(path); };
    bool anyFailed = false;
    for (size_t i = 0; i < tiles.size(); ++i) {
        QObject::connect(tiles[i], &Tile::finished, &window, [&, i](const QString& error) {
            if (!error.isEmpty()) {
                reportError(QStringLiteral("tile %1: %2").arg(i + 1).arg(error), playbackError);
                anyFailed = true;
            }
            for (const Tile* tile : tiles) {
                if (!tile->hasFinished())
                    return;
            }
            // As with one input, a wall of files that all ended stays up unless running headless.
            if (options.frameLimit > 0 || anyFailed)
                endRun(options, save, anyFailed ? playbackError : 0);
        });
    }
    if (options.quitAfterSeconds > 0.0)
        QTimer::singleShot(int(options.quitAfterSeconds * 1000.0), &window, [&] { endRun(options, save, 0); });

    // One status line for the wall, once a second: a repaint per tile's figures would recompose the window each time.
    QElapsedTimer clock;
    qint64 flushesBefore = 0;
    QTimer statusTimer;
    const auto showStatus = [&] {
        const qint64 flushes = window.flushCount();
        window.setStatus(wallStatusLine(statusOf(tiles), double(flushes - flushesBefore)));
        flushesBefore = flushes;
    };
    QObject::connect(&statusTimer, &QTimer::timeout, &window, showStatus);
    statusTimer.start(1000);
    QTimer statsTimer;
    QObject::connect(&statsTimer, &QTimer::timeout, &window, [&] {
        printWallTotal(tiles, window.flushCount(), double(clock.nsecsElapsed()) / 1e9);
    });
    if (options.statsEverySeconds > 0.0)
        statsTimer.start(int(options.statsEverySeconds * 1000.0));

    showStatus();
    window.show();
    clock.start();
    for (Tile* tile : tiles)
        tile->start();
    const int exitCode = QApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // Every worker is told first, so that they stop together rather than one after another.
    for (Tile* tile : tiles)
        tile->requestStop();
    for (Tile* tile : tiles) {
        tile->stop();
        reportDecodeErrors(QStringLiteral("%1: ").arg(tile->name()), tile->source());
    }
    if (options.printStats)
        printWallStats(tiles, window.flushCount(), seconds);
    return exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    // The widget needs a 3.3 core context; a host asks for it before QApplication exists.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);

    // FFmpeg's own words on damaged or truncated input say more than any summary of ours.
    av_log_set_level(AV_LOG_WARNING);

    // Options and files are checked first, so that their errors need no display.
    const ParsedOptions parsed = PlayerOptionsParser::parse(argumentList(argc, argv));
    if (!parsed.error.isEmpty())
        return reportError(parsed.error + QStringLiteral(" (see --help)"), usageError);
    const PlayerOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(qUtf8Printable(PlayerOptionsParser::usage()), stdout);
        return 0;
    }
    QList<QByteArray> secrets;
    for (const QByteArray& input : options.inputs)
        secrets += inputSecrets(input);
    hideInFfmpegLog(secrets);
    // Decoders take their threads from the budget when they open.
    ThreadBudget::process().setStreamCount(int(options.inputs.size()));
    std::vector<std::unique_ptr<FrameSource>> sources;
    for (const QByteArray& input : options.inputs) {
        QString error;
        sources.push_back(openInput(input, error));
        if (!sources.back())
            return reportError(error, playbackError);
    }

    QApplication app(argc, argv);
    // Without a usable OpenGL there is nothing to show: say so before any window opens.
    if (const QString shortfall = probeOpenGl(); !shortfall.isEmpty())
        return reportError(shortfall, playbackError);
    if (sources.empty())
        sources.push_back(std::make_unique<TestPatternSource>(options.patternSize, patternFramesPerSecond));

    // Aligned for a wall, so that the pictures due together reach the screen in one flush.
    PresentScheduler scheduler(sources.size() > 1);
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<Tile*> wall;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QString name = i < size_t(options.inputs.size()) ? inputDisplayName(options.inputs[int(i)])
                                                               : QStringLiteral("test pattern");
        tiles.push_back(std::make_unique<Tile>(std::move(sources[i]), name, options, scheduler));
        wall.push_back(tiles.back().get());
    }
    return wall.size() == 1 ? playOne(*wall.front(), options) : playWall(wall, options);
}
