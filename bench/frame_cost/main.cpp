// frame_cost: what one frame costs on screen through this library, the plain
// QOpenGLWidget technique, SDL2's renderer and Qt's raster path, in one run.
#include "AllocationCheck.h"
#include "BarChart.h"
#include "BenchRunner.h"
#include "FloorPath.h"
#include "FrameArrival.h"
#include "FrameRing.h"
#include "GLInfo.h"
#include "LibraryApi.h"
#include "LibraryPaths.h"
#include "RasterPath.h"
#include "ReferencePath.h"
#include "SdlPath.h"
#include "Targets.h"
#include "WallRun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QSurfaceFormat>

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <thread>

namespace {

// The sizes the targets are read off; allocations are counted at the first.
const QSize targetSizes[] = { { 1920, 1080 }, { 3840, 2160 } };

// On success parse() assigns every field, so the initialisers here never act as defaults. The
// defaults are the strings given to the parser's options; to change one, change it there.
struct Options
{
    int frames = 300;
    int rounds = 3;
    QVector<QSize> sizes;
    QString outDir;
    bool timing = true;
    bool allocations = true;
    QString baseLibrary;
    double wallSeconds = 6;
};

// Turns the command line into Options, or gives nullopt for a value that can be read but not used,
// which main() answers with exit status 2. The checks stop at the first bad value.
std::optional<Options> parse(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cost of a frame on screen, per path, as ratios."));
    parser.addHelpOption();
    const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Timed frames per path and size."),
                                    QStringLiteral("n"), QStringLiteral("300"));
    const QCommandLineOption sizes(QStringLiteral("sizes"), QStringLiteral("Comma-separated WxH list."),
                                   QStringLiteral("list"), QStringLiteral("1280x720,1920x1080,3840x2160"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for frame_cost.csv and frame_cost.png."),
                                 QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("all, timing, allocations or wall."),
                                  QStringLiteral("mode"), QStringLiteral("all"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
                                    QStringLiteral("Rounds over all paths that the frames are split into."),
                                    QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption base(QStringLiteral("base-library"),
                                  QStringLiteral("Another build of the shared library, timed beside this tree's."),
                                  QStringLiteral("file"));
    const QCommandLineOption wall(QStringLiteral("wall-seconds"),
                                  QStringLiteral("Seconds per round of the 16-widget wall; 0 skips it."),
                                  QStringLiteral("s"), QStringLiteral("6"));
    parser.addOptions({ frames, rounds, sizes, out, mode, base, wall });
    // process() prints the help or reports an unknown option and then ends the program itself, so
    // neither case reaches the checks below.
    parser.process(app);

    Options options;
    bool ok = false;
    // toInt() gives 0 and clears ok for text that is no number, so "abc", "0" and "-5" are all
    // turned away by the test that follows.
    options.frames = parser.value(frames).toInt(&ok);
    if (!ok || options.frames < 1)
        return std::nullopt;
    options.rounds = parser.value(rounds).toInt(&ok);
    if (!ok || options.rounds < 1)
        return std::nullopt;
    // Empty entries are skipped, so a trailing comma does no harm. The order is kept and
    // duplicates stay in.
    for (const QString& text : parser.value(sizes).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = text.split(QLatin1Char('x'));
        // Both kinds of bad entry end up as an empty size. "1280" has one part and becomes
        // QSize(), which is -1 x -1; "axb" has two parts that both convert to 0. isEmpty() then
        // catches either.
        const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        // Chroma planes of W/2 x H/2 cover the frame only for even sizes.
        if (size.isEmpty() || size.width() % 2 || size.height() % 2)
            return std::nullopt;
        options.sizes.append(size);
    }
    options.outDir = parser.value(out);
    options.baseLibrary = parser.value(base);
    // Fractions are allowed, and 0 is valid: after the timed paths it means that the wall is left
    // out.
    options.wallSeconds = parser.value(wall).toDouble(&ok);
    if (!ok || options.wallSeconds < 0)
        return std::nullopt;
    const QString modeText = parser.value(mode);
    // The mode "wall" sets neither flag, and main() recognises it by that. "timing" only turns the
    // allocation count off; the wall still follows the timed paths unless its seconds are 0.
    options.timing = modeText == QLatin1String("all") || modeText == QLatin1String("timing");
    options.allocations = modeText == QLatin1String("all") || modeText == QLatin1String("allocations");
    if (modeText == QLatin1String("allocations"))
        options.wallSeconds = 0;
    // The mode has to be checked by name, because a misspelt one would leave both flags false and
    // be run as "wall". The list of sizes must not be empty, since main() takes its first() when
    // 1920x1080 is not in it.
    if (options.sizes.isEmpty() || !QStringList{ "all", "timing", "allocations", "wall" }.contains(modeText))
        return std::nullopt;
    return options;
}

// Larger than the last-level cache twice over, so every frame comes from memory.
std::size_t ringBytes()
{
    // sysconf() gives 0 or -1 where the cache size is not known, and the 64 MiB floor then
    // decides. A 16 MiB cache also stays at 64 MiB, as twice 16 is only 32, while a 96 MiB cache
    // gives 192 MiB.
    const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return std::max<std::size_t>(64u << 20, 2 * std::size_t(cache > 0 ? cache : 0));
}

// Counts the CPUs in the affinity mask, so a run under taskset reports the CPUs it may use and not
// those of the machine. 0 means that the call failed.
int coresAvailable()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// main() cuts the second line, the GL renderer, out of this text for the title of the chart. Keep
// that line second, or change the section() call there too.
QString machineText(const GLInfo& gl)
{
    SDL_version sdl;
    // Asks the SDL library in use at run time, as qVersion() does for Qt; the version macros would
    // give that of the headers.
    SDL_GetVersion(&sdl);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Each arg() call fills the lowest-numbered marker that is left, so the calls below must stay
    // in the order of the numbers. The call with three strings fills %3 to %5 at once.
    return QStringLiteral("cores: %1 (hardware_concurrency %2)\nGL renderer: %3\nGL version: %4\n"
                          "Qt %5, SDL %6.%7.%8, screen %9x%10\n"
                          "library: linked as its object files (OpenGLWidgetObjects); the YUV and RGBA paths call "
                          "the exported C functions, testShowYUV420Image is called on PlayerGLWidget\n"
                          "frame ring: %11 MiB per size; CPU time: CLOCK_PROCESS_CPUTIME_ID, all threads of this "
                          "process (not the X server)\n")
        .arg(coresAvailable())
        .arg(std::thread::hardware_concurrency())
        .arg(gl.renderer, gl.version, QString::fromLatin1(qVersion()))
        .arg(sdl.major)
        .arg(sdl.minor)
        .arg(sdl.patch)
        .arg(screen ? screen->size().width() : 0)
        .arg(screen ? screen->size().height() : 0)
        .arg(ringBytes() >> 20);
}

// Gives two lines per library path, one for the refresh call and one for the paint event, then the
// reference upload and the whole repaint to compare them with.
QString allocationText(const AllocationCheck& check, QSize size, int frames)
{
    // All counts are printed with two decimals, so one allocation in every fourth frame shows as
    // 0.25 and does not vanish in rounding.
    const auto line = [](const QString& what, const AllocationCheck::PerFrame& counts) {
        return QStringLiteral("  %1: %2 (in code linked into this program %3, Qt %4, GL driver %5)\n")
            .arg(what)
            .arg(counts.total, 0, 'f', 2)
            .arg(counts.program, 0, 'f', 2)
            .arg(counts.qt, 0, 'f', 2)
            .arg(counts.glDriver, 0, 'f', 2);
    };
    // The 2 in this text is the same number that main() compares hookSelfTest with for its exit
    // status; the two must change together.
    QString text = QStringLiteral("Heap allocations per steady-state frame at %1x%2 over %3 frames, GUI thread, by "
                                  "caller (hook self-test counted %4 of 2):\n")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(frames)
                       .arg(check.hookSelfTest);
    for (const AllocationCheck::Path& path : check.library) {
        text += line(path.frames + QStringLiteral(" refresh call"), path.refresh);
        text += line(path.frames + QStringLiteral(" paint event (makeCurrent + paintGL)"), path.paint);
    }
    return text + line(QStringLiteral("reference upload (3 x glTexSubImage2D)"), check.referenceUpload)
        + line(QStringLiteral("whole repaint + wait after a YUV refresh"), check.repaint);
}

// Builds a new set of paths on each call, in the order of the list. A null base leaves out the
// paths of the second library. Otherwise *base must outlive the paths, since they are given the
// object and not its file name.
PathList makePaths(const FrameArrival& arrival, const LibraryApi* base)
{
    using PathNames::Window;
    using Mipmaps = ReferenceYuvWidget::Mipmaps;
    PathList paths;
    paths.push_back(std::make_unique<FloorPath>(FrameInput::Yuv420));
    paths.push_back(std::make_unique<FloorPath>(FrameInput::Rgba));
    for (Window window : { Window::FrameSize, Window::HalfFrame }) {
        // This library and the base library stand next to each other for each window size, which
        // makes four paths with a base and two without.
        paths.push_back(std::make_unique<LibraryYuvPath>(arrival, LibraryYuvPath::Mode::RefreshAndRepaint,
                                                         LibraryApi::linked(), window));
        if (base)
            paths.push_back(
                std::make_unique<LibraryYuvPath>(arrival, LibraryYuvPath::Mode::RefreshAndRepaint, *base, window));
    }
    // From here on no path is given the base library, so --base-library adds rows only for the
    // refresh and repaint of YUV frames above.
    paths.push_back(std::make_unique<LibraryYuvPath>(arrival, LibraryYuvPath::Mode::RefreshOnly));
    paths.push_back(std::make_unique<LibraryRgbaPath>(arrival, LibraryRgbaPath::Source::Rgba8888));
    paths.push_back(std::make_unique<LibraryRgbaPath>(arrival, LibraryRgbaPath::Source::ConvertedFromYuv));
    for (const PathNames::RgbaRefresh& refresh : PathNames::rgbaRefreshes)
        paths.push_back(std::make_unique<LibraryRgbaRefreshPath>(arrival, refresh));
    paths.push_back(std::make_unique<LibraryTestShowPath>(arrival));
    paths.push_back(std::make_unique<ReferencePath>(arrival));
    // The ways of making the mipmap levels, against each other where they are read.
    for (Mipmaps mipmaps : { Mipmaps::None, Mipmaps::GlAll, Mipmaps::GlNeeded, Mipmaps::CpuAll, Mipmaps::CpuNeeded })
        paths.push_back(std::make_unique<ReferencePath>(arrival, mipmaps, Window::HalfFrame));
    paths.push_back(std::make_unique<RasterPath>(arrival));
    // Last: SDL keeps its own idea of the current GL context.
    paths.push_back(std::make_unique<SdlPath>(SdlPath::Mode::UpdateCopyPresent));
    paths.push_back(std::make_unique<SdlPath>(SdlPath::Mode::UpdateOnly));
    return paths;
}

// The wall of each library in turn, round after round, so that the load of
// the machine hits both alike.
QString wallText(const LibraryApi* base, double seconds, int rounds)
{
    // The linked library must stay at index 0 and the base at index 1, because the CPU ratio below
    // divides the first result by the second.
    std::vector<const LibraryApi*> apis{ &LibraryApi::linked() };
    if (base)
        apis.push_back(base);
    // One ring serves every run, so both libraries are fed from the same frames.
    FrameRing ring(QSize(640, 360), 32u << 20);
    std::vector<WallRun::Result> results(apis.size());
    // Results add up over the rounds: with two libraries, 3 rounds of 6 s give each library 18 s,
    // and the wall takes about 36 s in all.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t at = 0; at < apis.size(); ++at)
            results[at] += WallRun::run(*apis[at], ring, seconds);

    const int count = WallRun::columns * WallRun::rows;
    QString text = QStringLiteral("Wall: %1 widgets in a %2x%3 grid in one 1920x1080 window, 640x360 YUV frames at %4 "
                                  "fps each (%5 frames/s pushed), %6 rounds of %7 s:\n")
                       .arg(count)
                       .arg(WallRun::columns)
                       .arg(WallRun::rows)
                       .arg(WallRun::framesPerSecond)
                       .arg(count * WallRun::framesPerSecond)
                       .arg(rounds)
                       .arg(seconds);
    // Per frame shown: under load the timer falls behind, by different amounts in different rounds.
    const auto cpuPerFrame = [](const WallRun::Result& result) {
        // Without a shown frame the answer is 0, not a division by zero. The comparison below
        // relies on this and is skipped when the base library's value is 0.
        return result.framesShown ? result.cpuSeconds / result.framesShown : 0;
    };
    for (std::size_t at = 0; at < apis.size(); ++at) {
        const WallRun::Result& result = results[at];
        // The negative width pads the name on the right to 13 characters, so the figures of both
        // libraries line up.
        text += QStringLiteral("  %1: %2 frames/s shown of %3 pushed, process CPU %4 cores (%5 ms per frame shown)\n")
                    .arg(apis[at]->name, -13)
                    .arg(result.shownPerSecond(), 0, 'f', 1)
                    .arg(result.seconds > 0 ? result.framesPushed / result.seconds : 0, 0, 'f', 1)
                    .arg(result.cpuLoad(), 0, 'f', 2)
                    .arg(1000 * cpuPerFrame(result), 0, 'f', 2);
    }
    // The verdicts need both libraries. A base that showed no frame has no cost to divide by, and
    // the block is then left out.
    if (apis.size() == 2 && cpuPerFrame(results[1]) > 0) {
        // 6.0 ms per frame against 5.0 ms is 1.2 and meets the target of 1.25; 6.5 ms is 1.3 and
        // misses it.
        const double cpuRatio = cpuPerFrame(results[0]) / cpuPerFrame(results[1]);
        // Of a nominal 400 frames/s, 392 would still count as all shown.
        const bool allShown = results[0].shownPerSecond() >= 0.98 * count * WallRun::framesPerSecond;
        // %4 stands before %3 in the text, but arg() goes by number, so the verdict is still
        // passed before the frame rate.
        text += QStringLiteral("Targets on the wall:\n  library CPU / base library CPU, per frame shown: %1 (target <= 1.25) %2\n"
                               "  library shows all %4 frames/s (within 2%): %3\n")
                    .arg(cpuRatio, 0, 'f', 3)
                    .arg(cpuRatio <= 1.25 ? QStringLiteral("MET") : QStringLiteral("MISSED"))
                    .arg(allShown ? QStringLiteral("MET") : QStringLiteral("MISSED"))
                    .arg(count * WallRun::framesPerSecond);
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // Like SDL's renderer here: no wait for a vertical blank.
    format.setSwapInterval(0);
    // The default format has to be in place before QApplication is constructed, so that every
    // context and window surface made later starts from it.
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);

    const std::optional<Options> options = parse(app);
    if (!options) {
        std::fprintf(stderr, "bad arguments; see --help\n");
        return 2;
    }
    const QString machine = machineText(GLInfo::query());
    std::printf("%s\n", qPrintable(machine));
    const FrameArrival arrival = FrameArrival::forQt();

    // Without 1920x1080 in the list the first size is used: 1280x720,3840x2160 counts allocations
    // at 1280x720.
    const QSize allocationSize = options->sizes.contains(targetSizes[0]) ? targetSizes[0] : options->sizes.first();
    std::optional<AllocationCheck> allocations;
    if (options->allocations) {
        allocations = AllocationCheck::run(allocationSize, options->frames, arrival);
        std::printf("%s\n", qPrintable(allocationText(*allocations, allocationSize, options->frames)));
    }
    // Only the mode "allocations" ends here. Its exit status says whether the hook saw both test
    // allocations, without which the counts mean nothing; the counts themselves do not affect it.
    if (allocations && !options->timing)
        return allocations->hookSelfTest == 2 ? 0 : 1;

    // Lives to the end of main() because the paths and the wall get plain pointers into it.
    std::optional<LibraryApi> base;
    if (!options->baseLibrary.isEmpty()) {
        base = LibraryApi::load(options->baseLibrary, QString::fromLatin1(PathNames::baseLibrary));
        if (!base)
            return 1;
    }
    // Only the mode "wall" arrives here without timing. It prints its text and leaves before any
    // CSV or chart is written.
    if (!options->timing) {
        std::printf("%s", qPrintable(wallText(base ? &*base : nullptr, options->wallSeconds, options->rounds)));
        return 0;
    }
    // run() is given a function that makes the paths and not the paths themselves, so it decides
    // when they are built. Capturing by reference is fine as long as the function is called only
    // during run().
    const ResultTable table = BenchRunner(options->frames, options->rounds, ringBytes()).run(options->sizes, [&] {
        return makePaths(arrival, base ? &*base : nullptr);
    });
    std::printf("%s\n", qPrintable(table.text()));
    std::printf("Evidence that frames reached the window:\n");
    for (const ResultTable::Row& row : table.rows())
        if (!row.evidence.isEmpty())
            std::printf("  %dx%d %s: %s\n", row.size.width(), row.size.height(), qPrintable(row.path),
                        qPrintable(row.evidence));
    // Sizes without targets, such as 1280x720, appear only in the table. The allocation counts go
    // to the one size they were taken at; the other report gets a null pointer.
    for (QSize size : targetSizes) {
        if (options->sizes.contains(size))
            std::printf("\n%s", qPrintable(Targets::report(table, size,
                                                          allocations && size == allocationSize ? &*allocations
                                                                                                : nullptr)));
    }

    if (options->wallSeconds > 0)
        std::printf("\n%s", qPrintable(wallText(base ? &*base : nullptr, options->wallSeconds, options->rounds)));

    QDir().mkpath(options->outDir);
    const QString csv = QDir(options->outDir).filePath(QStringLiteral("frame_cost.csv"));
    const QString png = QDir(options->outDir).filePath(QStringLiteral("frame_cost.png"));
    // section() with 1, 1 picks the second line of the machine text, which names the GL renderer.
    const QString title = QStringLiteral("frame_cost, %1 frames per path in %2 rounds; %3")
                              .arg(options->frames)
                              .arg(options->rounds)
                              .arg(machine.section(QLatin1Char('\n'), 1, 1));
    // The chart is not attempted once the CSV has failed, and the message below names both files
    // in either case.
    const bool written = table.writeCsv(csv) && BarChart::writePng(table, title, png);
    // Relative to the working directory (the repository's root when run by
    // the script), so no path of this machine ends up in a results file.
    const QDir here = QDir::current();
    std::printf("\n%s %s and %s\n", written ? "wrote" : "could not write", qPrintable(here.relativeFilePath(csv)),
                qPrintable(here.relativeFilePath(png)));
    // Missed targets do not change the exit status; only a failed write does.
    return written ? 0 : 1;
}
