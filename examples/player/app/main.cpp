// A demo host of OpenGLWidget: plays video files or network streams decoded
// with FFmpeg, several side by side as a wall, or a generated test pattern,
// pushing every frame through the library's exported functions as YUV 4:2:0
// or as RGBA.
#include "source/FfmpegSource.h"
#include "inputs/NetworkAddress.h"
#include "inputs/InputList.h"
#include "inputs/InputName.h"
#include "playback/OpenGlCheck.h"
#include "base/PlayerMessages.h"
#include "app/PlatformStart.h"
#include "app/PlayerOptions.h"
#include "source/ReconnectingSource.h"
#include "source/StreamPair.h"
#include "app/SingleInputMode.h"
#include "source/TestPatternSource.h"
#include "base/SoftwareGlThreads.h"
#include "base/ThreadBudget.h"
#include "app/WallMode.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include <QSurfaceFormat>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int patternFramesPerSecond = 30;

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
std::unique_ptr<FrameSource> openInput(const InputEntry& input, ThreadBudget threads, QString& error)
{
    if (isNetworkAddress(input.location))
        return std::make_unique<ReconnectingSource>(input.location, input.options, threads);
    auto file = std::make_unique<FfmpegSource>(input.location, input.options, threads);
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    // A film without sound is not to be taken for a fault.
    if (file->hasSound())
        reportError(QStringLiteral("'%1' has sound; this player shows the pictures and plays no sound")
                        .arg(input.displayName()),
                    0);
    return file;
}

// A wall plays a camera's sub-stream in its grid and the main one in a tile shown alone.
std::unique_ptr<FrameSource> openCamera(const InputEntry& input, ThreadBudget threads)
{
    auto open = [input, threads](CameraStream stream) {
        return std::make_unique<ReconnectingSource>(stream == CameraStream::Main ? input.location : input.subLocation,
                                                    input.options, threads);
    };
    return std::make_unique<StreamPair>(open, CameraStream::Sub);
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
    InputList inputList;
    if (!inputList.expand(options.inputs, options.demuxerOptions))
        return reportError(inputList.error(), inputList.exitCode());
    QList<QByteArray> secrets;
    for (const InputEntry& input : inputList.entries())
        secrets += inputSecrets(input.location) + inputSecrets(input.subLocation);
    hideInFfmpegLog(secrets);
    // Decoders take their threads from the budget when they open.
    ThreadBudget threads;
    threads.setStreamCount(int(inputList.entries().size()));
    std::vector<PlayerInput> inputs;
    // One input plays its main stream alone.
    const bool wall = inputList.entries().size() > 1;
    for (const InputEntry& input : inputList.entries()) {
        QString error;
        std::unique_ptr<FrameSource> source =
            wall && !input.subLocation.isEmpty() ? openCamera(input, threads) : openInput(input, threads, error);
        if (!source)
            return reportError(error, playbackError);
        inputs.push_back({std::move(source), input.displayName(), input.maskedLocation()});
    }

    // Before QApplication: Qt may create a context while it starts.
    const SoftwareGlThreads softwareGl = pickSoftwareGlThreads(QThread::idealThreadCount());
    if (options.printStats) {
        std::printf("%s\n", qUtf8Printable(softwareGl.statsLine()));
        std::fflush(stdout);
    }
    PlatformStart platformStart;
    QApplication app(argc, argv);
    platformStart.release();
    // Without a usable OpenGL there is nothing to show: say so before any window opens.
    if (const QString shortfall = probeOpenGl(); !shortfall.isEmpty())
        return reportError(shortfall, playbackError);
    if (inputs.empty())
        inputs.push_back({std::make_unique<TestPatternSource>(options.patternSize, patternFramesPerSecond),
                          QStringLiteral("test pattern"), {}});
    if (inputs.size() == 1)
        return SingleInputMode(std::move(inputs.front()), options, threads).run();
    return WallMode(std::move(inputs), options, threads).run();
}
