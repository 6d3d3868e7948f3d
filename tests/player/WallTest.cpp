// Several inputs as a wall, run as a process: where each tile lands, what
// --stats says per tile, a live TCP stream that stops and comes back, and
// inputs that never answer beside inputs that play.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QImage>

#include <cmath>
#include <vector>

namespace {

// Flat colours survive H.264 and 4:2:0 within a few levels; telling them apart needs far less.
constexpr int flatTolerance = 24;
// A wall of 1920x1080 with ceil(sqrt(N)) columns and the player's 2 pixel gaps.
constexpr int wallWidth = 1920;
constexpr int tileGap = 2;

using Colour = FlatColour;
using namespace flat;
// What the library's widget shows before its first frame: its clear colour.
const Colour noPicture{"clear colour", {26, 76, 76}};

QString makeFlatClip(const ClipMaker& maker, const Colour& colour, int frames, QString* error)
{
    return makeFlatClip(maker, QLatin1String(colour.name), frames, error);
}

// The colour in the middle of cell `index` of a wall of `tiles` in `shot`.
QColor cellCentre(const QImage& shot, int tiles, int index)
{
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    const int rows = (tiles + columns - 1) / columns;
    const double cellWidth = double(shot.width() + tileGap) / columns;
    const double cellHeight = double(shot.height() + tileGap) / rows;
    return shot.pixelColor(int((index % columns + 0.5) * cellWidth), int((index / columns + 0.5) * cellHeight));
}

std::string describe(const QColor& colour)
{
    return "(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", "
           + std::to_string(colour.blue()) + ")";
}

void expectCell(const QImage& shot, int tiles, int index, const Colour& colour)
{
    const QColor seen = cellCentre(shot, tiles, index);
    EXPECT_LE(channelDistance(seen, colour.rgb), flatTolerance)
        << "cell " << index << " reads " << describe(seen) << ", meant " << colour.name;
}

// Five inputs: three columns, two rows, the last cell empty. The fifth clip
// is shorter than the frame limit and ends on its own; the run ends once the
// others have shown their frames. Every picture is decoded (--decode-all):
// on a loaded machine skipping would leave a 50-picture clip with fewer than
// the frame limit to show.
TEST(WallTest, PlacesEachInputInItsCellRowMajorAndCountsEachTile)
{
    ClipMaker maker;
    QString error;
    const std::vector<Colour> colours{red, lime, blue, yellow, magenta};
    const int frameLimit = 20;
    const int shortClip = 6;
    QStringList arguments;
    for (size_t i = 0; i < colours.size(); ++i) {
        const QString clip = makeFlatClip(maker, colours[i], i + 1 == colours.size() ? shortClip : 50, &error);
        ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
        arguments << clip;
    }
    const QString shotPath = maker.path(QStringLiteral("wall.png"));
    arguments << QStringList{QStringLiteral("--frames"), QString::number(frameLimit), QStringLiteral("--screenshot"),
                             shotPath, QStringLiteral("--stats"), QStringLiteral("--decode-all")};
    const ProcessResult result = runPlayer(arguments);
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();

    const QString& stats = result.standardOutput;
    for (int tile = 1; tile <= 4; ++tile) {
        const QString line = tileStatsLine(stats, tile);
        EXPECT_TRUE(line.contains(QStringLiteral("input=\"%1\"").arg(arguments[tile - 1]))) << line.toStdString();
        EXPECT_EQ(statsValue(line, QStringLiteral("frames")), frameLimit) << line.toStdString();
        EXPECT_EQ(statsValue(line, QStringLiteral("reconnects")), 0) << line.toStdString();
    }
    const QString last = tileStatsLine(stats, 5);
    EXPECT_EQ(picturesThrough(last), shortClip)
        << last.toStdString();
    const QString total = tileStatsLine(stats, 0);
    EXPECT_EQ(statsValue(total, QStringLiteral("tiles")), 5) << total.toStdString();
    EXPECT_EQ(statsValue(total, QStringLiteral("frames")),
              4 * frameLimit + statsValue(last, QStringLiteral("frames")))
        << total.toStdString();
    EXPECT_GT(statsValue(total, QStringLiteral("flushes")), 0) << total.toStdString();

    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), wallWidth);
    for (size_t i = 0; i < colours.size(); ++i)
        expectCell(shot, 5, int(i), colours[i]);
    expectCell(shot, 5, 5, black);
}

// The sender starts red, is stopped after 50 pictures and comes back blue
// once the player says it lost the stream: the tile says it reconnects,
// counts one reconnect, and ends showing blue (the run ends after 150
// pictures in each tile, which the red stretch alone cannot give), while the
// clip beside it plays on (every picture decoded, so that what is counted is
// what came, not how a loaded machine copes with it).
TEST(LiveTest, ATcpStreamThatStopsAndComesBackPlaysOn)
{
    ClipMaker maker;
    QString error;
    const QString clip = makeFlatClip(maker, yellow, 25, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const QString shotPath = maker.path(QStringLiteral("live.png"));
    const ProcessResult result = runPlayerWithSender(
        {QStringLiteral("URL"), clip, QStringLiteral("--loop"), QStringLiteral("--frames"), QStringLiteral("150"),
         QStringLiteral("--screenshot"), shotPath, QStringLiteral("--stats"), QStringLiteral("--decode-all")},
        {{QLatin1String(red.name), 50}, {{}, 0}, {QLatin1String(blue.name), 0}});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString& out = result.standardOutput;
    const QString& err = result.standardError;

    EXPECT_TRUE(err.contains(QStringLiteral("reconnecting"))) << err.toStdString();
    const QString live = tileStatsLine(out, 1);
    EXPECT_EQ(statsValue(live, QStringLiteral("reconnects")), 1) << live.toStdString();
    EXPECT_GT(statsValue(live, QStringLiteral("frames")), 25) << live.toStdString();
    const QString file = tileStatsLine(out, 2);
    // --loop does not apply to the live tile; the clip beside it loops on.
    EXPECT_GT(statsValue(file, QStringLiteral("frames")), 100) << file.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    expectCell(shot, 2, 0, blue);
    expectCell(shot, 2, 1, yellow);
}

// A player run to its quit, and the seconds it took from the screenshot it
// writes as it quits to its exit: the stop alone.
struct TimedStop
{
    ProcessResult result;
    double seconds = 0.0;
};

TimedStop runToItsStop(const QStringList& arguments)
{
    TimedStop stop;
    QProcess player;
    player.start(QStringLiteral(PLAYER_EXECUTABLE), arguments);
    QString quitting;
    if (!player.waitForStarted()
        || !waitForStandardError(player, QStringLiteral("screenshot written"), 90000, quitting)) {
        stop.result = waitForEnd(player, 0);
        stop.result.standardError.prepend(quitting);
        return stop;
    }
    QElapsedTimer clock;
    clock.start();
    stop.result = waitForEnd(player, 90000);
    stop.seconds = double(clock.elapsed()) / 1000.0;
    stop.result.standardError.prepend(quitting);
    return stop;
}

// A closed port (refused at once) and a port that takes the connection and
// never sends (the read stalls) beside two clips: the clips play, the two
// tiles never get a picture, and quitting does not wait for the stalled read.
TEST(LiveTest, InputsThatNeverAnswerHoldUpNeitherTheOthersNorQuitting)
{
    ClipMaker maker;
    QString error;
    const QString first = makeFlatClip(maker, red, 25, &error);
    const QString second = makeFlatClip(maker, blue, 25, &error);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << error.toStdString();
    const LoopbackPort refusing(false);
    const LoopbackPort silent(true);
    const LoopbackPort alsoRefusing(false);
    const QString shotPath = maker.path(QStringLiteral("unreachable.png"));
    // The silent input's first attempt to open stalls for the 5 s the player
    // gives a source to answer, the next from 5.5 s to 10.5 s: the quit comes
    // 2 s into that one, after the clips had seconds to play on a loaded machine.
    const double quitAfter = 7.5;
    const auto arguments = [&](const LoopbackPort& third) {
        return QStringList{first, refusing.tcpUrl(), third.tcpUrl(), second, QStringLiteral("--loop"),
                           QStringLiteral("--quit-after"), QString::number(quitAfter), QStringLiteral("--screenshot"),
                           shotPath, QStringLiteral("--stats")};
    };

    // The same wall with a refusing port for the silent one: how long stopping
    // takes on this machine now (a sanitized build's exit takes seconds).
    const TimedStop baseline = runToItsStop(arguments(alsoRefusing));
    ASSERT_FALSE(baseline.result.crashed) << baseline.result.standardError.toStdString();
    const TimedStop stop = runToItsStop(arguments(silent));
    const ProcessResult& result = stop.result;
    ASSERT_FALSE(result.crashed) << result.standardError.toStdString();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // Not a measure of speed: a quit that waited for the stalled read would
    // wait out the rest of its 5 s, 3 s or more longer than the wall without it.
    EXPECT_LT(stop.seconds, baseline.seconds + 2.0) << "without the silent input: " << baseline.seconds << " s";

    const QString& stats = result.standardOutput;
    EXPECT_GT(statsValue(tileStatsLine(stats, 1), QStringLiteral("frames")), 10) << stats.toStdString();
    EXPECT_EQ(statsValue(tileStatsLine(stats, 2), QStringLiteral("frames")), 0) << stats.toStdString();
    EXPECT_EQ(statsValue(tileStatsLine(stats, 3), QStringLiteral("frames")), 0) << stats.toStdString();
    EXPECT_GT(statsValue(tileStatsLine(stats, 4), QStringLiteral("frames")), 10) << stats.toStdString();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("no signal"))) << result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    expectCell(shot, 4, 0, red);
    expectCell(shot, 4, 1, noPicture);
    expectCell(shot, 4, 2, noPicture);
    expectCell(shot, 4, 3, blue);
}

// A playlist of named clips, in a folder of its own and naming them relative
// to it, between two inputs of the command line, one a camera URL with its
// password in the path: the tiles follow the order given, --stats names
// each by its playlist name, and the password is printed nowhere, FFmpeg's
// own lines included.
TEST(WallPlaylistTest, ExpandsInPlaceWithItsNamesAndNoPasswordIsPrinted)
{
    ClipMaker maker;
    QString error;
    const QString first = makeFlatClip(maker, red, 50, &error);
    const QString second = makeFlatClip(maker, lime, 50, &error);
    const QString last = makeFlatClip(maker, blue, 50, &error);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || last.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QDir(maker.path(QString())).mkdir(QStringLiteral("lists")));
    const QString playlist = maker.path(QStringLiteral("lists/cameras.m3u8"));
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n"
               "#EXTINF:-1,Lobby\n#EXTOPT:probesize=100000\n../lime.mkv\n"
               "# the camera by the door; nothing listens there\n"
               "#EXTINF:-1 tvg-name=\"door\",Door\n");
    const LoopbackPort refusing(false);
    file.write(QStringLiteral("rtsp://127.0.0.1:%1/user=admin&password=s3cret&channel=1&stream=0.sdp?\n")
                   .arg(refusing.port())
                   .toUtf8());
    file.close();

    const QString shotPath = maker.path(QStringLiteral("playlist.png"));
    const ProcessResult result =
        runPlayer({first, playlist, last, QStringLiteral("--loop"), QStringLiteral("--quit-after"), QStringLiteral("5"),
                   QStringLiteral("--screenshot"), shotPath, QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();

    const QString& stats = result.standardOutput;
    EXPECT_TRUE(tileStatsLine(stats, 1).contains(QStringLiteral("input=\"%1\"").arg(first))) << stats.toStdString();
    EXPECT_FALSE(tileStatsLine(stats, 1).contains(QStringLiteral("name="))) << stats.toStdString();
    EXPECT_TRUE(tileStatsLine(stats, 2).contains(QStringLiteral("name=\"Lobby\""))) << stats.toStdString();
    EXPECT_TRUE(tileStatsLine(stats, 3).contains(QStringLiteral("name=\"Door\" input=\"rtsp://127.0.0.1:%1/"
                                                                "user=admin&password=***&channel=1")
                                                     .arg(refusing.port())))
        << stats.toStdString();
    EXPECT_EQ(statsValue(tileStatsLine(stats, 0), QStringLiteral("tiles")), 4) << stats.toStdString();
    EXPECT_FALSE(result.standardOutput.contains(QStringLiteral("s3cret"))) << stats.toStdString();
    EXPECT_FALSE(result.standardError.contains(QStringLiteral("s3cret"))) << result.standardError.toStdString();
    // FFmpeg did name the input: the refusal is its line.
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("password=***"))) << result.standardError.toStdString();

    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    expectCell(shot, 4, 0, red);
    expectCell(shot, 4, 1, lime);
    expectCell(shot, 4, 2, noPicture);
    expectCell(shot, 4, 3, blue);
}

} // namespace
