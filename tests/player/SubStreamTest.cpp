// A camera's main stream and its sub-stream (#EXTSUB), two loopback RTSP
// cameras of different sizes and colours standing for them: the wall plays
// the small one, a tile shown alone the main one, each switch keeps the old
// picture up until the new stream has one, and when one stream fails the
// other plays in its place until the one wanted is back.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace {

const QSize mainSize{640, 360};
const QSize subSize{320, 180};
// Each wait ends as soon as its condition holds; these only bound a machine under heavy load.
constexpr int stepTimeoutMilliseconds = 30000;
// Alone and back, with a camera that sends a key frame a second.
constexpr double longestSwitchSeconds = 2.0;

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

std::unique_ptr<RtspCamera> startCamera(int port, QSize size, const FlatColour& colour)
{
    return std::make_unique<RtspCamera>(port, false, QString(),
                                        QStringList{QStringLiteral("--size"), sizeText(size),
                                                    QStringLiteral("--pattern"), QLatin1String(colour.name)});
}

// The main stream blue and large, the sub-stream red and small; each camera can be stopped and started again.
class CameraPair
{
public:
    CameraPair()
        : m_mainPort(freeLoopbackPort())
        , m_subPort(freeLoopbackPort())
    {
        startMain();
        startSub();
    }

    void startMain() { m_main = startCamera(m_mainPort, mainSize, flat::blue); }
    void startSub() { m_sub = startCamera(m_subPort, subSize, flat::red); }
    void stop(bool mainStream) { (mainStream ? m_main : m_sub).reset(); }
    QString error() const { return m_main->error() + m_sub->error(); }
    bool isUp() const { return !m_main->url().isEmpty() && !m_sub->url().isEmpty(); }
    QString mainUrl() const { return m_main->url(); }
    QString subUrl() const { return m_sub->url(); }

private:
    int m_mainPort;
    int m_subPort;
    std::unique_ptr<RtspCamera> m_main;
    std::unique_ptr<RtspCamera> m_sub;
};

// Tile 1 is the camera with both streams; tile 2 a second tile, so that there is a wall. Given the main
// stream, it leaves the sub-stream's camera one client at the start: GStreamer's server, asked for one shared
// stream by two clients at once on a loaded machine, once gave the first no picture and then refused all.
QString writePlaylist(const QTemporaryDir& directory, const QString& mainUrl, const QString& subUrl,
                      const QString& secondTileUrl)
{
    const QString path = directory.filePath(QStringLiteral("cameras.m3u"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("#EXTM3U\n#EXTINF:-1,Lobby\n#EXTSUB:%1\n%2\n#EXTINF:-1,Door\n%3\n")
                   .arg(subUrl, mainUrl, secondTileUrl)
                   .toUtf8());
    return path;
}

QStringList wallArguments(const QString& playlist)
{
    return {playlist, QStringLiteral("--rtsp-transport"), QStringLiteral("tcp"), QStringLiteral("--stats"),
            QStringLiteral("--stats-every"), QStringLiteral("1")};
}

QStringList key(const QString& name)
{
    return {QStringLiteral("key"), QStringLiteral("--window"), QStringLiteral("WINDOW"), name};
}

// The seconds each switch to `stream` ("main stream", "sub-stream") took, as the player says.
QList<double> switchSeconds(const QString& standardError, const QString& stream)
{
    QList<double> seconds;
    const QRegularExpression line(QStringLiteral("switched to the %1 in ([0-9.]+) s").arg(stream));
    for (auto match = line.globalMatch(standardError); match.hasNext();)
        seconds << match.next().captured(1).toDouble();
    return seconds;
}

// Which camera a snapshot shows: 'M' the main stream's blue, 'S' the sub-stream's red, '?' anything else (black).
char shownStream(const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return '?';
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    constexpr int tolerance = 60;
    if (channelDistance(centre, flat::blue.rgb) <= tolerance)
        return 'M';
    if (channelDistance(centre, flat::red.rgb) <= tolerance)
        return 'S';
    return '?';
}

// The snapshots in `directory` in the order they were taken (their names hold the time).
std::string shownStreams(const QTemporaryDir& directory)
{
    std::string shown;
    const QDir folder(directory.path());
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        shown += shownStream(folder.filePath(name));
    return shown;
}

// Whether the player says `text` on stderr (since the last wait) in time.
bool says(DrivenPlayer& player, const QString& text)
{
    return player.waitForStandardError(text, stepTimeoutMilliseconds);
}

// What the player printed, once a step it waited for did not come.
std::string said(DrivenPlayer& player)
{
    player.act(key(QStringLiteral("q")));
    const ProcessResult result = player.finish();
    return (result.standardError + result.standardOutput).toStdString();
}

void pressWithSnapshots(DrivenPlayer& player, const QString& name)
{
    player.act(key(name));
    // Snapshots of the tile while the switch is under way, each a picture read back from its widget.
    constexpr int snapshotsDuringTheSwitch = 6;
    for (int i = 0; i < snapshotsDuringTheSwitch; ++i)
        player.act(key(QStringLiteral("s")));
}

TEST(SubStreamTest, AloneTheMainStreamPlaysBackOnTheWallTheSubStreamNeverABlackPictureBetween)
{
    CameraPair cameras;
    ASSERT_TRUE(cameras.isUp()) << cameras.error().toStdString();
    QTemporaryDir directory;
    const QString playlist = writePlaylist(directory, cameras.mainUrl(), cameras.subUrl(), cameras.mainUrl());
    ASSERT_FALSE(playlist.isEmpty());

    DrivenPlayer player(wallArguments(playlist), directory.path());
    ASSERT_TRUE(player.hasWindow()) << player.finish().standardError.toStdString();
    ASSERT_TRUE(player.waitForTotalFrames(50)) << said(player);
    pressWithSnapshots(player, QStringLiteral("1"));
    ASSERT_TRUE(says(player, QStringLiteral("switched to the main stream"))) << said(player);
    player.act(key(QStringLiteral("s")));
    pressWithSnapshots(player, QStringLiteral("1"));
    ASSERT_TRUE(says(player, QStringLiteral("switched to the sub-stream"))) << said(player);
    player.act(key(QStringLiteral("s")));
    // Once more without snapshots, which hold up the GUI thread, for the time a switch takes.
    for (const QString& stream : {QStringLiteral("main stream"), QStringLiteral("sub-stream")}) {
        player.act(key(QStringLiteral("1")));
        ASSERT_TRUE(says(player, QStringLiteral("switched to the ") + stream)) << said(player);
    }
    player.act(key(QStringLiteral("q")));
    const ProcessResult result = player.finish();
    const std::string err = result.standardError.toStdString();
    ASSERT_FALSE(result.crashed) << err;
    ASSERT_EQ(result.exitCode, 0) << err;

    // Red (sub) until the main stream's first picture, blue while alone, red again: never anything else.
    const std::string shown = shownStreams(directory);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^S*M+S+$")).match(QString::fromStdString(shown)).hasMatch())
        << "snapshots in order: " << shown;

    const QList<double> toMain = switchSeconds(result.standardError, QStringLiteral("main stream"));
    const QList<double> toSub = switchSeconds(result.standardError, QStringLiteral("sub-stream"));
    ASSERT_EQ(toMain.size(), 2) << err;
    ASSERT_EQ(toSub.size(), 2) << err;
    EXPECT_LE(toMain.back(), longestSwitchSeconds) << err;
    EXPECT_LE(toSub.back(), longestSwitchSeconds) << err;

    const QString line = tileStatsLine(result.standardOutput, 1);
    EXPECT_TRUE(line.contains(QStringLiteral(" size=") + sizeText(subSize))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" stream=sub "))) << line.toStdString();
    EXPECT_GT(statsFigure(line, QStringLiteral("main_s")), 0.0) << line.toStdString();
    EXPECT_GT(statsFigure(line, QStringLiteral("sub_s")), 0.0) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("failed="))) << line.toStdString();
}

TEST(SubStreamTest, OneEntryAlonePlaysItsMainStream)
{
    CameraPair cameras;
    ASSERT_TRUE(cameras.isUp()) << cameras.error().toStdString();
    QTemporaryDir directory;
    const QString playlist = directory.filePath(QStringLiteral("one.m3u"));
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#EXTSUB:%1\n%2\n").arg(cameras.subUrl(), cameras.mainUrl()).toUtf8());
    file.close();
    const ProcessResult result =
        runPlayer({playlist, QStringLiteral("--rtsp-transport"), QStringLiteral("tcp"), QStringLiteral("--frames"),
                   QStringLiteral("10"), QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed) << result.standardError.toStdString();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral(" size=") + sizeText(mainSize)))
        << result.standardOutput.toStdString();
}

// One stream of the pair gone, from the start (a closed port, with a password
// in its URL) or stopped while it plays (then started again): the sub-stream
// is judged on the wall, the main one in the tile alone.
struct FallbackCase
{
    const char* name;
    bool mainStreamGone;      // else the sub-stream
    bool stoppedWhilePlaying; // else unreachable from the start
};

void PrintTo(const FallbackCase& fallbackCase, std::ostream* out)
{
    *out << fallbackCase.name;
}

class SubStreamFallbackTest : public testing::TestWithParam<FallbackCase>
{
};

TEST_P(SubStreamFallbackTest, TheOtherStreamPlaysAndTheTileSaysSo)
{
    const FallbackCase& gone = GetParam();
    CameraPair cameras;
    ASSERT_TRUE(cameras.isUp()) << cameras.error().toStdString();
    const QString password = QStringLiteral("s3cr3t");
    const QString unreachable =
        QStringLiteral("rtsp://viewer:%1@127.0.0.1:%2/camera").arg(password).arg(freeLoopbackPort());
    const bool mainReachable = gone.stoppedWhilePlaying || !gone.mainStreamGone;
    const bool subReachable = gone.stoppedWhilePlaying || gone.mainStreamGone;
    QTemporaryDir directory;
    const QString playlist = writePlaylist(directory, mainReachable ? cameras.mainUrl() : unreachable,
                                           subReachable ? cameras.subUrl() : unreachable, cameras.mainUrl());
    ASSERT_FALSE(playlist.isEmpty());

    const QString wanted = gone.mainStreamGone ? QStringLiteral("main stream") : QStringLiteral("sub-stream");
    const QString other = gone.mainStreamGone ? QStringLiteral("sub-stream") : QStringLiteral("main stream");
    DrivenPlayer player(wallArguments(playlist), directory.path());
    ASSERT_TRUE(player.hasWindow()) << player.finish().standardError.toStdString();
    ASSERT_TRUE(player.waitForTotalFrames(25)) << said(player);
    if (gone.mainStreamGone) {
        player.act(key(QStringLiteral("1")));
        if (gone.stoppedWhilePlaying) {
            ASSERT_TRUE(says(player, QStringLiteral("switched to the main stream"))) << said(player);
        }
    }
    if (gone.stoppedWhilePlaying) {
        cameras.stop(gone.mainStreamGone);
        ASSERT_TRUE(says(player, QStringLiteral("switched to the %1 in").arg(other))) << said(player);
    } else if (gone.mainStreamGone) {
        // Tried beside the sub-stream, which plays on.
        ASSERT_TRUE(says(player, QStringLiteral("no signal: connection refused"))) << said(player);
    } else {
        ASSERT_TRUE(says(player, QStringLiteral("sub-stream failed (connection refused): switched to the main stream")))
            << said(player);
    }
    player.act(key(QStringLiteral("s")));
    if (gone.stoppedWhilePlaying) {
        // Once the camera is back, the stream wanted plays again.
        if (gone.mainStreamGone)
            cameras.startMain();
        else
            cameras.startSub();
        ASSERT_TRUE(cameras.isUp()) << cameras.error().toStdString();
        ASSERT_TRUE(says(player, QStringLiteral("switched to the %1").arg(wanted))) << said(player);
    }
    player.act(key(QStringLiteral("q")));
    const ProcessResult result = player.finish();
    const std::string err = result.standardError.toStdString();
    ASSERT_FALSE(result.crashed) << err;
    ASSERT_EQ(result.exitCode, 0) << err;

    // The snapshot while the other stream played shows that one.
    EXPECT_EQ(shownStreams(directory), gone.mainStreamGone ? "S" : "M");
    const QString line = tileStatsLine(result.standardOutput, 1);
    const QString wantedKey = gone.mainStreamGone ? QStringLiteral("main") : QStringLiteral("sub");
    const QString otherKey = gone.mainStreamGone ? QStringLiteral("sub") : QStringLiteral("main");
    if (gone.stoppedWhilePlaying) {
        EXPECT_TRUE(result.standardError.contains(QStringLiteral("%1 failed (").arg(wanted))) << err;
        // Back to the one wanted (perhaps only just), after the other played while it was gone.
        EXPECT_TRUE(line.contains(QStringLiteral(" stream=%1 ").arg(wantedKey))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("failed="))) << line.toStdString();
        EXPECT_GT(statsFigure(line, otherKey + QStringLiteral("_s")), 0.0) << line.toStdString();
    } else {
        EXPECT_TRUE(line.contains(QStringLiteral(" stream=%1 ").arg(otherKey))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" failed=%1:refused").arg(wantedKey))) << line.toStdString();
        // Wherever the player names the unreachable stream, its password is masked.
        EXPECT_FALSE(result.standardError.contains(password)) << err;
        EXPECT_FALSE(result.standardOutput.contains(password)) << result.standardOutput.toStdString();
        EXPECT_TRUE(result.standardError.contains(QStringLiteral("rtsp://viewer:***@127.0.0.1"))) << err;
    }
}

const FallbackCase fallbackCases[] = {
    {"SubStreamUnreachable", false, false},
    {"MainStreamUnreachable", true, false},
    {"SubStreamStopped", false, true},
    {"MainStreamStopped", true, true},
};
INSTANTIATE_TEST_SUITE_P(Player, SubStreamFallbackTest, testing::ValuesIn(fallbackCases),
                         [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

} // namespace
