// A demo host of OpenGLWidget: plays a video file decoded with FFmpeg, or a
// generated test pattern, pushing every frame through the library's exported
// functions as YUV 4:2:0 or as RGBA.
#include "DecodeWorker.h"
#include "FileSource.h"
#include "FrameMailbox.h"
#include "OpenGlCheck.h"
#include "PlaybackController.h"
#include "PlayerOptions.h"
#include "PlayerWindow.h"
#include "StatusText.h"
#include "TestPatternSource.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int patternFramesPerSecond = 30;
constexpr int usageError = 2;
constexpr int playbackError = 1;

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

    // Options and the file are checked first, so that their errors need no display.
    const ParsedOptions parsed = PlayerOptionsParser::parse(argumentList(argc, argv));
    if (!parsed.error.isEmpty())
        return reportError(parsed.error + QStringLiteral(" (see --help)"), usageError);
    const PlayerOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(qUtf8Printable(PlayerOptionsParser::usage()), stdout);
        return 0;
    }
    std::unique_ptr<FrameSource> source;
    if (!options.file.isEmpty()) {
        auto file = std::make_unique<FileSource>(options.file);
        if (!file->open())
            return reportError(file->errorString(), playbackError);
        // A film without sound is not to be taken for a fault.
        if (file->hasSound())
            reportError(QStringLiteral("'%1' has sound; this player shows the pictures and plays no sound")
                            .arg(QString::fromLocal8Bit(options.file)),
                        0);
        source = std::move(file);
    }

    QApplication app(argc, argv);
    if (const QString shortfall = probeOpenGl(); !shortfall.isEmpty())
        return reportError(shortfall, playbackError);
    if (!source)
        source = std::make_unique<TestPatternSource>(options.patternSize, patternFramesPerSecond);

    FrameMailbox mailbox;
    PlayerWindow window;
    PlaybackController controller(mailbox, window.video(), options);
    // Declared last, so that its thread stops before what it uses goes away.
    DecodeWorker worker(*source, mailbox, options);

    const auto facts = [&] {
        return StatusFacts{controller.path(), controller.route(), controller.frameSize(),
                           source->decodeErrorCount()};
    };
    const auto showStatus = [&] { window.setStatus(statusLine(facts(), controller.stats())); };
    // Pictures decoded before the widget can show them would only be dropped.
    QObject::connect(&controller, &PlaybackController::started, &window, [&] { worker.start(); });
    QObject::connect(&controller, &PlaybackController::statsUpdated, &window, showStatus);
    QObject::connect(&controller, &PlaybackController::aspectRatioChanged, &window, &PlayerWindow::setAspectRatio);
    QObject::connect(&controller, &PlaybackController::pausedChanged, &window, &PlayerWindow::setPaused);
    QObject::connect(&window, &PlayerWindow::togglePathRequested, &controller, [&] {
        worker.setPathChoice(controller.path() == PushPath::Yuv420 ? PathChoice::Rgba : PathChoice::Yuv420);
    });
    QObject::connect(&window, &PlayerWindow::pathRequested, &controller,
                     [&](PathChoice choice) { worker.setPathChoice(choice); });
    QObject::connect(&window, &PlayerWindow::pauseToggleRequested, &controller, &PlaybackController::togglePause);
    QObject::connect(&window, &PlayerWindow::stepRequested, &controller, &PlaybackController::stepFrame);
    QObject::connect(&window, &PlayerWindow::seekRequested, &controller, &PlaybackController::seekBy);
    QObject::connect(&controller, &PlaybackController::finished, &app, [&](const QString& error) {
        if (!error.isEmpty()) {
            app.exit(reportError(error, playbackError));
            return;
        }
        showStatus();
        if (!options.screenshot.isEmpty()) {
            if (!window.saveScreenshot(options.screenshot)) {
                app.exit(reportError(QStringLiteral("cannot write '%1'").arg(options.screenshot), playbackError));
                return;
            }
            std::fprintf(stderr, "screenshot written to %s\n", qUtf8Printable(options.screenshot));
        }
        // Stopping at the end of a file is left to the user unless running headless.
        if (options.frameLimit > 0)
            app.exit(0);
    });

    showStatus();
    window.show();
    QTimer::singleShot(0, &controller, &PlaybackController::start);
    const int exitCode = app.exec();
    // Damage the decoder concealed does not stop playback, but the user should know of it.
    if (const int decodeErrors = source->decodeErrorCount(); decodeErrors > 0)
        reportError(QStringLiteral("%1 decode error(s): damaged data was passed over").arg(decodeErrors), 0);
    if (options.printStats)
        std::printf("%s\n", qUtf8Printable(summaryLine(facts(), controller.stats())));
    return exitCode;
}
