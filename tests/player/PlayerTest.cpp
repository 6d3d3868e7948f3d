/*
 * Runs the player as a separate process, on clips encoded for the occasion or on its own test
 * pattern, and judges it from outside by its exit code, its output and the pixels of a screenshot.
 * Each parameterised test takes a row from a table or a value list, makes its input with a
 * ClipMaker, passes command-line arguments to runPlayer and inspects the ProcessResult. Crash and
 * exit code are checked before the screenshot is loaded, so a failed run shows its own error
 * output rather than a missing picture. The colour tests share one bar layout: barLeft places the
 * bars both when the filter graph is written and when the screenshot is sampled, so the two cannot
 * drift apart.
 */
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSize>

#include <array>

namespace {

// Bars as the sources are meant to show them: 100% white, the 75% colours, black.
const std::array<Rgb, 8> barColours{{{255, 255, 255},
                                     {191, 191, 0},
                                     {0, 191, 191},
                                     {0, 191, 0},
                                     {191, 0, 191},
                                     {191, 0, 0},
                                     {0, 0, 191},
                                     {0, 0, 0}}};

// 8-bit 4:2:0 storage, two conversions and the shader's three-decimal
// coefficients leave up to 3 levels of error here; a limited-range picture shown
// without expansion is off by 16 to 20 levels and a BT.709 one decoded as
// BT.601 by well over 10, so 4 keeps real faults apart from rounding.
constexpr int colourTolerance = 4;

// Accepts bar numbers from 0 to 8: the left edge of the bar after the last one is the picture's
// right edge, which lets callers get a bar's width or centre from two calls.
int barLeft(int width, int bar)
{
    // Multiplying before dividing spreads the remainder of an uneven width over the bars. For
    // width 455 the edges are 0, 56, 113, 170, 227, 284, 341, 398 and 455, so the bars are 56 or
    // 57 wide and add up exactly; dividing first would give eight bars of 56 and lose 7 columns.
    return width * bar / int(barColours.size());
}

// Where the middle of bar `bar` of a picture `width` wide lands in the part of a screenshot it is shown in.
int barCentreInShot(int width, int bar, const QRect& shown)
{
    // Dividing by 2.0 keeps a half pixel when the edges add up to an odd number. For width 448,
    // bar 0 has its centre at 28; shown 896 pixels wide, that is 56 pixels right of the shown
    // part's left edge.
    const double centre = (barLeft(width, bar) + barLeft(width, bar + 1)) / 2.0;
    return shown.left() + int(centre * shown.width() / width);
}

// Checks one pixel per bar along a single row. `picture` is the size of the clip, not of the
// screenshot: its proportions locate the shown part and its width gives the bar edges.
// `heightFraction` runs from 0 at the top of the shown part and must stay below 1 to remain inside
// it.
void expectBars(const QImage& shot, QSize picture, double heightFraction)
{
    const QRect shown = pictureRect(shot.size(), double(picture.width()) / picture.height());
    const int y = shown.top() + int(shown.height() * heightFraction);
    for (int bar = 0; bar < int(barColours.size()); ++bar) {
        const Rgb& expected = barColours[size_t(bar)];
        const QColor seen = shot.pixelColor(barCentreInShot(picture.width(), bar, shown), y);
        // A non-fatal check, so one run reports every bar that is off; which bars fail, and by how
        // much, helps to tell a wrong matrix from a wrong range.
        EXPECT_LE(channelDistance(seen, expected), colourTolerance)
            << "bar " << bar << " reads (" << seen.red() << ", " << seen.green() << ", " << seen.blue()
            << "), meant (" << expected.red << ", " << expected.green << ", " << expected.blue << ")";
    }
}

// An ffmpeg filter graph that stacks the bars side by side as RGB.
QString barsGraph(QSize size)
{
    QString graph;
    QString labels;
    // Each bar becomes a colour source of its own with a labelled output. At 448x256, bar 1 gives
    // "color=c=0xbfbf00:s=56x256:r=25:d=1,format=rgb24[b1];". The two-digit zero padding matters:
    // without it a channel of 0 would shorten the hex colour.
    for (int bar = 0; bar < int(barColours.size()); ++bar) {
        const Rgb& colour = barColours[size_t(bar)];
        // Taken as the difference of two edges rather than as size / 8, so the stacked bars are
        // exactly as wide as the picture for odd widths too.
        const int width = barLeft(size.width(), bar + 1) - barLeft(size.width(), bar);
        graph += QStringLiteral("color=c=0x%1%2%3:s=%4x%5:r=25:d=1,format=rgb24[b%6];")
                     .arg(colour.red, 2, 16, QLatin1Char('0'))
                     .arg(colour.green, 2, 16, QLatin1Char('0'))
                     .arg(colour.blue, 2, 16, QLatin1Char('0'))
                     .arg(width)
                     .arg(size.height())
                     .arg(bar);
        labels += QStringLiteral("[b%1]").arg(bar);
    }
    // hstack joins its inputs in the order of the labels before it, so "[b0][b1]...[b7]" puts the
    // bars in the order of barColours, which expectBars relies on.
    return graph + labels + QStringLiteral("hstack=inputs=%1[out0]").arg(barColours.size());
}

// One row of barsClips. The rows are filled in by position, so the order of the fields is part of
// the table's format.
struct BarsClip
{
    // Shared by rows that differ only in `path`, so it does not identify a row by itself; clipName
    // adds the path.
    const char* name;
    QSize size;
    const char* matrix; // the scale filter's name for it
    const char* range;  // "tv" (limited) or "pc" (full)
    // ffv1 is lossless, which leaves the conversions and chroma storage as the sources of colour
    // error; libx264 adds its compression on top, under the same tolerance.
    const char* codec;
    const char* path;   // the player's push path
};

// GoogleTest needs a distinct name for each parameter of a suite, hence the suffix: the first two
// rows become Bt601Limited_yuv and Bt601Limited_rgba.
std::string clipName(const testing::TestParamInfo<BarsClip>& info)
{
    return std::string(info.param.name) + "_" + info.param.path;
}

// Holds no state; it ties the tests to their parameter type, as the other fixtures here do.
class BarsClipTest : public testing::TestWithParam<BarsClip>
{
};

TEST_P(BarsClipTest, ShowsEachBarInItsIntendedColour)
{
    const BarsClip& clip = GetParam();
    ClipMaker maker;
    QString error;
    const QString file = maker.make(QStringLiteral("bars.mkv"),
                   clipEncoding(barsGraph(clip.size), clip.size, 5, "yuv420p", clip.matrix, clip.range, clip.codec), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();

    const QString shotPath = maker.path(QStringLiteral("shot.png"));
    // The run ends by itself after three frames. --screenshot supplies the pixels and --stats the
    // size text that are checked below.
    const ProcessResult result =
        runPlayer({file, QStringLiteral("--path"), QLatin1String(clip.path), QStringLiteral("--frames"),
                   QStringLiteral("3"), QStringLiteral("--screenshot"), shotPath, QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // Pushed at the picture's own size, odd or not: the widget scales.
    EXPECT_TRUE(result.standardOutput.contains(
        QStringLiteral("size=%1x%2 ").arg(clip.size.width()).arg(clip.size.height())))
        << result.standardOutput.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    // Passes the clip's own size because the screenshot may have other dimensions and proportions.
    expectBars(shot, clip.size, 0.5);
}

const BarsClip barsClips[] = {
    {"Bt601Limited", {448, 256}, "bt601", "tv", "ffv1", "yuv"},
    {"Bt601Limited", {448, 256}, "bt601", "tv", "ffv1", "rgba"},
    {"Bt709Limited", {448, 256}, "bt709", "tv", "ffv1", "yuv"},
    {"Bt709Limited", {448, 256}, "bt709", "tv", "ffv1", "rgba"},
    {"Bt601Full", {448, 256}, "bt601", "pc", "ffv1", "yuv"},
    {"Bt601Full", {448, 256}, "bt601", "pc", "ffv1", "rgba"},
    // Odd sizes give FFmpeg padded rows and rounded-up chroma planes, shown unscaled.
    {"OddSizeBt601Limited", {455, 257}, "bt601", "tv", "ffv1", "yuv"},
    {"OddSizeBt601Limited", {455, 257}, "bt601", "tv", "ffv1", "rgba"},
    {"OddSizeBt709Limited", {853, 479}, "bt709", "tv", "ffv1", "auto"},
    {"OddSizeBt709Limited", {853, 479}, "bt709", "tv", "ffv1", "rgba"},
    {"H264Bt709Limited", {720, 480}, "bt709", "tv", "libx264", "yuv"},
    {"H264Bt709Limited", {720, 480}, "bt709", "tv", "libx264", "rgba"},
    {"H264Bt709Limited", {720, 480}, "bt709", "tv", "libx264", "auto"},
    {"H264Bt601Limited", {720, 480}, "bt601", "tv", "libx264", "auto"},
};
// ValuesIn copies the rows, and clipName turns each into the last part of the test's name, which
// can then be used to filter for a single case.
INSTANTIATE_TEST_SUITE_P(Player, BarsClipTest, testing::ValuesIn(barsClips), clipName);

class TinyFrameTest : public testing::TestWithParam<QSize>
{
};

// A picture without a whole 2x2 chroma block cannot take the YUV path: the
// player says so once and shows it through the RGBA path instead.
TEST_P(TinyFrameTest, GoesThroughRgbaWithOneNote)
{
    // Each of the sizes has a side of 1, so none holds a whole 2x2 block, even where the other
    // side is 6 or 7.
    const QSize size = GetParam();
    const Rgb magenta{191, 0, 191};
    ClipMaker maker;
    QString error;
    // The colour source alone cannot make pictures this small.
    const QString graph = QStringLiteral("color=s=%1x%2:r=25,format=rgb24,geq=r=%3:g=%4:b=%5")
                              .arg(evenSize(size).width())
                              .arg(evenSize(size).height())
                              .arg(magenta.red)
                              .arg(magenta.green)
                              .arg(magenta.blue);
    // The graph draws at evenSize(size), while clipEncoding is given the size under test itself.
    const QString file =
        maker.make(QStringLiteral("tiny.mkv"), clipEncoding(graph, size, 5, "yuv420p", "bt601", "tv"), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();

    const QString shotPath = maker.path(QStringLiteral("shot.png"));
    // Asks for the YUV path by name, so the picture can only appear if the player falls back in
    // spite of an explicit request.
    const ProcessResult result = runPlayer({file, QStringLiteral("--path"), QStringLiteral("yuv"),
                                            QStringLiteral("--frames"), QStringLiteral("4"),
                                            QStringLiteral("--screenshot"), shotPath});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // Four frames are asked for, so a count of 1 shows that the note is neither left out nor
    // repeated for each frame.
    EXPECT_EQ(result.standardError.count(QStringLiteral("too small for YUV 4:2:0")), 1)
        << result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    // The whole clip has one colour, so one pixel from the middle is enough and no bar position
    // has to be worked out.
    const QColor seen = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_LE(channelDistance(seen, magenta), colourTolerance)
        << "reads (" << seen.red() << ", " << seen.green() << ", " << seen.blue() << ")";
}

INSTANTIATE_TEST_SUITE_P(Player, TinyFrameTest, testing::Values(QSize(1, 1), QSize(1, 6), QSize(7, 1)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             // Gives names such as w1h6, built from letters and digits only
                             // because GoogleTest does not accept arbitrary characters in a
                             // parameter's name.
                             return "w" + std::to_string(info.param.width()) + "h"
                                 + std::to_string(info.param.height());
                         });

class PatternTest : public testing::TestWithParam<const char*>
{
};

// No file is passed, so the player shows its built-in pattern. `maker` encodes nothing here and
// only provides the path for the screenshot.
TEST_P(PatternTest, PlaysTheRequestedFramesAndShowsBarsAndTheMovingBox)
{
    ClipMaker maker;
    const QString shotPath = maker.path(QStringLiteral("pattern.png"));
    const int frames = 10;
    const ProcessResult result = runPlayer({QStringLiteral("--path"), QLatin1String(GetParam()),
                                            QStringLiteral("--frames"), QString::number(frames),
                                            QStringLiteral("--screenshot"), shotPath, QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // The space after the number is part of the match: without it, "frames=10" would also be found
    // in "frames=100".
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("frames=%1 ").arg(frames)))
        << result.standardOutput.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("size=1280x720")))
        << result.standardOutput.toStdString();

    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    const QSize pattern(1280, 720);
    // At 0.45 the row is about 324 of 720. By the box formula below, the box spans rows 5k to 5k +
    // 120 at frame k, so it stays above this row up to frame 40 and hides no bar there.
    expectBars(shot, pattern, 0.45);

    // The box, a sixth of the height, is at frame k ((w - box) k / 120, (h - box) k / 120).
    // A loaded machine may drop pictures on the way; the last one shown is
    // the pattern's frame after every shown and dropped one.
    const QRect shown = pictureRect(shot.size(), double(pattern.width()) / pattern.height());
    const int box = pattern.height() / 6;
    // Frames count from 0, hence the - 1. Ten shown and none dropped end on frame 9; with two
    // dropped the last one is frame 11, and the box is looked for further along.
    const int last = frames + statsValue(result.standardOutput, QStringLiteral("dropped")) - 1;
    // With a box of 120 and last = 9, the centre is at x = 1160 * 9 / 120 + 60 = 147 and y = 600 *
    // 9 / 120 + 60 = 105. Dividing by 120.0 keeps the fraction that other frames give. These are
    // pattern coordinates, scaled to the shown part when the pixel is read.
    const double boxCentreX = (pattern.width() - box) * last / 120.0 + box / 2.0;
    const double boxCentreY = (pattern.height() - box) * last / 120.0 + box / 2.0;
    const QColor seen = shot.pixelColor(shown.left() + int(boxCentreX * shown.width() / pattern.width()),
                                        shown.top() + int(boxCentreY * shown.height() / pattern.height()));
    EXPECT_LE(channelDistance(seen, {255, 128, 0}), colourTolerance)
        << "box reads (" << seen.red() << ", " << seen.green() << ", " << seen.blue() << ")";
}

INSTANTIATE_TEST_SUITE_P(Player, PatternTest, testing::Values("yuv", "rgba"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct LoopCase
{
    const char* name;
    const char* file; // its extension picks the container; .h264 is a raw stream that cannot seek
    const char* codec;
    // Decides both whether --loop is passed and which result is expected.
    bool loop;
};

class LoopTest : public testing::TestWithParam<LoopCase>
{
};

// A five-frame clip asked for twelve frames: it stops at its end, every
// frame shown or dropped, or starts again with --loop.
TEST_P(LoopTest, StopsAtTheEndOrStartsAgain)
{
    const LoopCase& loopCase = GetParam();
    ClipMaker maker;
    QString error;
    // 0.2 seconds at 25 frames per second make the five frames. No container is named, so ffmpeg
    // goes by the extension in `file`.
    const QString file = maker.make(QLatin1String(loopCase.file),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc2=s=160x120:r=25:d=0.2"), QStringLiteral("-c:v"),
                                     QLatin1String(loopCase.codec)},
                                    &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    QStringList arguments{file, QStringLiteral("--frames"), QStringLiteral("12"), QStringLiteral("--screenshot"),
                          maker.path(QStringLiteral("shot.png")), QStringLiteral("--stats")};
    if (loopCase.loop)
        arguments << QStringLiteral("--loop");
    const ProcessResult result = runPlayer(arguments);
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString& stats = result.standardOutput;
    // Looping must reach all twelve shown frames, which takes at least three passes of the clip (5
    // + 5 + 2). Without it the twelfth frame never comes, and the shown and dropped pictures must
    // add up to the clip's five.
    if (loopCase.loop)
        EXPECT_EQ(statsValue(stats, QStringLiteral("frames")), 12) << stats.toStdString();
    else
        EXPECT_EQ(picturesThrough(stats), 5)
            << stats.toStdString();
    // Also required when the clip ends before the requested twelve frames, so the screenshot must
    // not depend on reaching that count.
    EXPECT_TRUE(QFile::exists(maker.path(QStringLiteral("shot.png"))));
}

const LoopCase loopCases[] = {{"StopsAtEnd", "short.mkv", "ffv1", false},
                              {"Loops", "short.mkv", "ffv1", true},
                              {"StopsAtEndOfRawH264", "short.h264", "libx264", false},
                              {"LoopsRawH264", "short.h264", "libx264", true}};
INSTANTIATE_TEST_SUITE_P(Player, LoopTest, testing::ValuesIn(loopCases),
                         [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// How to make the file an error case plays, if it needs one.
enum class Input { None, Garbage, AudioOnly, EmptyPlaylist, PlaylistWithBadOption };

// One row of errorCases, filled in by position. `environment` comes last and has a default, so
// only rows that change the environment need to give it.
struct ErrorCase
{
    const char* name;
    Input input;
    QStringList arguments; // FILE stands for the made file
    // In the table, 2 goes with a refused option or value, including one written in a playlist,
    // and 1 with an input or an OpenGL context that cannot be used.
    int exitCode;
    // A part of the expected line, not the whole of it, so it can leave out text that varies, such
    // as the directory of a made file.
    const char* message;
    QStringList environment = {};
};

class ErrorTest : public testing::TestWithParam<ErrorCase>
{
};

// Returns the path of the made file, or an empty string both for Input::None and when making it
// failed; the caller tells the two apart. Only the AudioOnly case hands `error` on, so the other
// cases report a failure by the empty path alone.
QString makeInput(const ClipMaker& maker, Input input, QString* error)
{
    switch (input) {
    case Input::None:
        return {};
    case Input::Garbage: {
        const QString path = maker.path(QStringLiteral("garbage.mkv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes(4096, '\0');
        // Computed rather than random, so every run feeds the player the same bytes: 13, then 151,
        // and so on, with values from 0 to 250.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        // The write is buffered; `file` is closed and flushed when it goes out of scope on return,
        // before the player is started.
        file.write(bytes);
        return path;
    }
    case Input::EmptyPlaylist:
    case Input::PlaylistWithBadOption: {
        // This file name appears in the message expected for the empty playlist, so the two must
        // change together.
        const QString path = maker.path(QStringLiteral("cameras.m3u"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The first text has only a header and a comment, hence no entries. The second misspells
        // its option on purpose, and the expected message names both that option and the entry's
        // title, Lobby.
        file.write(input == Input::EmptyPlaylist
                       ? "#EXTM3U\n# nothing yet\n"
                       : "#EXTM3U\n#EXTINF:-1,Lobby\n#EXTOPT:rtsp_transprot=tcp\nrtsp://127.0.0.1:9/lobby\n");
        return path;
    }
    case Input::AudioOnly:
        return maker.make(QStringLiteral("tone.wav"),
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=d=0.3"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")},
                          error);
    }
    // Every enumerator returns above; this keeps the function from running off its end for any
    // other value.
    return {};
}

TEST_P(ErrorTest, ExitsWithOneClearMessage)
{
    const ErrorCase& errorCase = GetParam();
    ClipMaker maker;
    QString error;
    const QString input = makeInput(maker, errorCase.input, &error);
    // An empty path is right only when the case needs no file; otherwise the input could not be
    // made and the run would test something else.
    ASSERT_TRUE(errorCase.input == Input::None || !input.isEmpty()) << error.toStdString();
    QStringList arguments = errorCase.arguments;
    // Replaces FILE wherever it occurs inside an argument, with case respected. In a row with
    // Input::None the path is empty, so FILE there would simply vanish.
    arguments.replaceInStrings(QStringLiteral("FILE"), input);

    // Started after the input is made, so the time limit covers the player's run and not the
    // encoding. It catches an error that is reported only after a long wait.
    QElapsedTimer timer;
    timer.start();
    const ProcessResult result = runPlayer(arguments, errorCase.environment);
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, errorCase.exitCode);
    EXPECT_LT(timer.elapsed(), 15000);
    // FFmpeg's own lines may come first; the player's verdict is one line, the last.
    const QStringList lines = result.standardError.trimmed().split(QLatin1Char('\n'));
    // Trimming has removed the final newline; otherwise the last element would be an empty string
    // instead of the verdict.
    const QString verdict = lines.last();
    EXPECT_TRUE(verdict.startsWith(QLatin1String("openglwidget_player: "))) << result.standardError.toStdString();
    EXPECT_TRUE(verdict.contains(QLatin1String(errorCase.message))) << result.standardError.toStdString();
    // Counts the lines that carry the player's prefix, so a second message of its own fails the
    // test even if the last line is right.
    EXPECT_EQ(lines.filter(QStringLiteral("openglwidget_player: ")).size(), 1) << result.standardError.toStdString();
}

const ErrorCase errorCases[] = {
    {"MissingFile", Input::None, {QStringLiteral("/nonexistent/clip.mkv")}, 1, "no such file"},
    {"NotAVideo", Input::Garbage, {QStringLiteral("FILE")}, 1, "cannot open"},
    {"AudioOnly", Input::AudioOnly, {QStringLiteral("FILE")}, 1, "has no video stream"},
    {"UnknownFlag", Input::None, {QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
    {"BadPath", Input::None, {QStringLiteral("--path"), QStringLiteral("bgr")}, 2, "--path must be 'auto', 'yuv' or 'rgba'"},
    {"BadFrameCount", Input::None, {QStringLiteral("--frames"), QStringLiteral("0")}, 2, "--frames needs"},
    {"OddPatternSize", Input::None, {QStringLiteral("--size"), QStringLiteral("641x480")}, 2, "--size needs"},
    {"ScreenshotWithoutAnEnd", Input::None, {QStringLiteral("--screenshot"), QStringLiteral("x.png")}, 2,
     "--screenshot needs --frames N or --quit-after"},
    {"BadQuitAfter", Input::None, {QStringLiteral("--quit-after"), QStringLiteral("-1")}, 2, "--quit-after needs"},
    {"BadRtspTransport", Input::None, {QStringLiteral("--rtsp-transport"), QStringLiteral("sctp")}, 2,
     "--rtsp-transport must be 'udp', 'tcp', 'http' or 'auto', not 'sctp'"},
    {"DemuxerOptionWithoutValue", Input::None, {QStringLiteral("--demuxer-option"), QStringLiteral("probesize")}, 2,
     "--demuxer-option needs KEY=VALUE"},
    // Checked against FFmpeg before anything opens.
    {"UnknownDemuxerOption", Input::None, {QStringLiteral("--demuxer-option"), QStringLiteral("rtsp_transprot=tcp")},
     2, "FFmpeg has no format or protocol option 'rtsp_transprot'"},
    {"BadDemuxerOptionValue", Input::None, {QStringLiteral("--demuxer-option"), QStringLiteral("probesize=lots")}, 2,
     "FFmpeg option 'probesize' does not take 'lots'"},
    {"MissingPlaylist", Input::None, {QStringLiteral("/nonexistent/cameras.m3u")}, 1,
     "cannot read the playlist '/nonexistent/cameras.m3u'"},
    {"EmptyPlaylist", Input::EmptyPlaylist, {QStringLiteral("FILE")}, 1, "cameras.m3u' has no entries"},
    {"BadOptionInAPlaylist", Input::PlaylistWithBadOption, {QStringLiteral("FILE")}, 2,
     "FFmpeg has no format or protocol option 'rtsp_transprot' (in the playlist entry 'Lobby')"},
    {"BadGrid", Input::None, {QStringLiteral("--grid"), QStringLiteral("0x3")}, 2, "--grid needs COLUMNSxROWS"},
    {"BadCycle", Input::None, {QStringLiteral("--cycle"), QStringLiteral("0")}, 2, "--cycle needs"},
    // Every file of a wall is opened before any window: a missing one stops the run.
    {"MissingFileOfAWall", Input::None, {QStringLiteral("/nonexistent/a.mkv"), QStringLiteral("/nonexistent/b.mkv")}, 1,
     "no such file"},
    // What users on old GPUs, in VMs or headless meet first.
    {"OnlyOpenGl21", Input::None, {QStringLiteral("--frames"), QStringLiteral("10")}, 1, "OpenGL 3.3 core",
     {QStringLiteral("MESA_GL_VERSION_OVERRIDE=2.1")}},
    {"NoOpenGlContext", Input::None, {QStringLiteral("--frames"), QStringLiteral("10")}, 1, "no OpenGL context",
     // Without a display the offscreen platform has no GL (with one, it borrows GLX).
     {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DISPLAY=")}},
};
INSTANTIATE_TEST_SUITE_P(Player, ErrorTest, testing::ValuesIn(errorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

} // namespace

// The application object is created before the tests and lives until they are done, so Qt code in
// them runs with one in place. InitGoogleTest takes its own flags out of argc and argv, and the
// returned value is nonzero if a test failed.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
