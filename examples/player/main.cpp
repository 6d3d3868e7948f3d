// A demo host of OpenGLWidget: plays a video file decoded with FFmpeg, or a
// generated test pattern, pushing every frame through the library's exported
// functions as YUV 4:2:0 or as RGBA.
#include "FileSource.h"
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

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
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

    // The player reports what went wrong in one line of its own.
    av_log_set_level(AV_LOG_FATAL);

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
        source = std::move(file);
    }

    QApplication app(argc, argv);
    if (!source)
        source = std::make_unique<TestPatternSource>(options.patternSize, patternFramesPerSecond);

    PlayerWindow window;
    PlaybackController controller(*source, window.video(), options);
    const auto showStatus = [&] {
        window.setStatus(statusLine(controller.path(), controller.frameSize(), controller.stats()));
    };
    QObject::connect(&controller, &PlaybackController::statsUpdated, &window, showStatus);
    QObject::connect(&window, &PlayerWindow::togglePathRequested, &controller, [&] {
        controller.togglePath();
        showStatus();
    });
    QObject::connect(&window, &PlayerWindow::pathRequested, &controller, [&](PushPath path) {
        controller.setPath(path);
        showStatus();
    });
    QObject::connect(&controller, &PlaybackController::finished, &app, [&](const QString& error) {
        if (!error.isEmpty()) {
            app.exit(reportError(error, playbackError));
            return;
        }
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
    if (options.printStats)
        std::printf("%s\n", qUtf8Printable(summaryLine(controller.path(), controller.frameSize(), controller.stats())));
    return exitCode;
}
