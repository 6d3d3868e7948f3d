// A camera in trouble says which: each kind of trouble made on 127.0.0.1 and
// read through a live source as a tile reads it, until it has been tried a
// few times. The tile's text and the --stats state name it, and stderr has
// one line for it, whatever the number of attempts (FFmpeg's own lines for
// it folded in), passwords hidden.
#include "PlayerRun.h"
#include "inputs/InputName.h"
#include "playback/PlaybackStats.h"
#include "playback/StatusText.h"
#include "source/ReconnectingSource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// While it lives, what this process writes to stderr goes to a file instead.
class CapturedStderr
{
public:
    CapturedStderr()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }

    // Puts stderr back and returns what was written to it meanwhile.
    QString finish()
    {
        restore();
        QFile written(m_file.fileName());
        return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// Whatever a case needs to serve its trouble, kept for the test's length.
struct TroubleScene
{
    std::unique_ptr<LoopbackPort> port;
    std::unique_ptr<DroppingServer> server;
    std::unique_ptr<RtspCamera> camera;
    ClipMaker clips;
    QString error; // why the scene could not be set up
};

constexpr char password[] = "s3cret";

QString closedPort(TroubleScene& scene)
{
    scene.port = std::make_unique<LoopbackPort>(false);
    return scene.port->tcpUrl();
}

QString silentPort(TroubleScene& scene)
{
    scene.port = std::make_unique<LoopbackPort>(true);
    return scene.port->tcpUrl();
}

QString httpAnswering(TroubleScene& scene, const QByteArray& answer, const QString& userInfo)
{
    scene.server = std::make_unique<DroppingServer>(std::vector<Serving>{{answer, 0.0, true}});
    // Joined, not put through arg(): "%1127.0.0.1" would read as place holder 11.
    return QStringLiteral("http://") + userInfo + QStringLiteral("127.0.0.1:%1/camera.ts").arg(scene.server->port());
}

QString httpNotFound(TroubleScene& scene)
{
    return httpAnswering(scene, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {});
}

// With a user and password in the URL, which the server turns down.
QString httpUnauthorised(TroubleScene& scene)
{
    return httpAnswering(scene,
                         "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camera\"\r\n"
                         "Content-Length: 0\r\nConnection: close\r\n\r\n",
                         QStringLiteral("admin:%1@").arg(QLatin1String(password)));
}

QString withUser(const QString& url, const QString& userInfo)
{
    return QString(url).replace(QStringLiteral("rtsp://"), QStringLiteral("rtsp://") + userInfo);
}

// A camera that serves admin alone, asked with a wrong password.
QString rtspWrongPassword(TroubleScene& scene)
{
    scene.camera = std::make_unique<RtspCamera>(freeLoopbackPort(), false, QStringLiteral("admin:other"));
    if (scene.camera->url().isEmpty())
        scene.error = scene.camera->error();
    return withUser(scene.camera->url(), QStringLiteral("admin:%1@").arg(QLatin1String(password)));
}

constexpr int tsPacket = 188;

// MPEG-TS that ffmpeg makes from `arguments`, passed through `edit`, sent to each connection.
QString servedClip(TroubleScene& scene, const QStringList& arguments, QByteArray (*edit)(QByteArray))
{
    const QString clip = scene.clips.make(QStringLiteral("served.ts"),
                                          arguments + QStringList{QStringLiteral("-f"), QStringLiteral("mpegts")},
                                          &scene.error);
    QFile file(clip);
    if (clip.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    scene.server = std::make_unique<DroppingServer>(std::vector<Serving>{{edit(file.readAll()), 0.0}});
    return QStringLiteral("tcp://127.0.0.1:%1").arg(scene.server->port());
}

QStringList h264Pictures()
{
    return lavfiInput(QStringLiteral("testsrc2=s=320x180:r=25:d=2"))
        + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast")};
}

QString soundOnly(TroubleScene& scene)
{
    return servedClip(scene,
                      lavfiInput(QStringLiteral("sine=frequency=440:duration=2"))
                          + QStringList{QStringLiteral("-c:a"), QStringLiteral("mp2")},
                      [](QByteArray stream) { return stream; });
}

// The tables and the start of the first picture, and then the connection closes.
QString streamEndsEarly(TroubleScene& scene)
{
    return servedClip(scene, h264Pictures(), [](QByteArray stream) { return stream.left(3 * tsPacket); });
}

// The video stream is listed, but every byte of its packets after their
// headers is overwritten: nothing in it decodes.
QString garbledVideo(TroubleScene& scene)
{
    return servedClip(scene, h264Pictures(), [](QByteArray stream) {
        constexpr int videoPid = 0x100; // ffmpeg's first stream
        for (int packet = 0; packet + tsPacket <= stream.size(); packet += tsPacket) {
            const int pid = ((uchar(stream[packet + 1]) & 0x1f) << 8) | uchar(stream[packet + 2]);
            if (pid != videoPid)
                continue;
            for (int i = 8; i < tsPacket; ++i)
                stream[packet + i] = char((packet / tsPacket * 31 + i * 151 + 7) & 0xff);
        }
        return stream;
    });
}

struct TroubleCase
{
    const char* name;
    QString (*make)(TroubleScene& scene);
    const char* tileText; // its first line
    const char* state;    // --stats' state=
};

class TroubleTest : public testing::TestWithParam<TroubleCase>
{
};

TEST_P(TroubleTest, TheTileAndStatsNameItAndStderrSaysItOnce)
{
    const TroubleCase& trouble = GetParam();
    TroubleScene scene;
    const QString url = trouble.make(scene);
    ASSERT_FALSE(url.isEmpty()) << scene.error.toStdString();
    const QByteArray location = url.toUtf8();
    // As the player does before it opens anything.
    hideInFfmpegLog(inputSecrets(location));

    CapturedStderr stderrCapture;
    ReconnectingSource source(location);
    std::thread reader([&] {
        SourceFrame frame;
        while (source.read(frame)) {
        }
    });
    // Tried three times: the first failure and two more of the same.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    LinkStatus link;
    for (link = source.linkStatus(); link.attempt < 4 && std::chrono::steady_clock::now() < deadline;
         link = source.linkStatus())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source.interrupt();
    reader.join();
    const QString written = stderrCapture.finish();

    ASSERT_GE(link.attempt, 4) << "stuck in trouble " << troubleKey(link.trouble).toStdString();
    EXPECT_EQ(link.state, LinkState::NoSignal);
    const QString tileText = tileTroubleText(link, 0, true, steadyClockNanoseconds());
    const QString nextAttempt = QStringLiteral("\nattempt %1 ").arg(link.attempt);
    EXPECT_TRUE(tileText.startsWith(QLatin1String(trouble.tileText) + nextAttempt))
        << tileText.toStdString();

    StatusFacts facts;
    facts.live = true;
    facts.link = link;
    const PlaybackStats stats;
    const QString name = inputDisplayName(location);
    const QString statsLine = tileSummaryLine(1, name, name, facts, stats, 0);
    EXPECT_TRUE(statsLine.contains(
        QStringLiteral(" state=%1 attempt=%2").arg(QLatin1String(trouble.state)).arg(link.attempt)))
        << statsLine.toStdString();

    const QStringList lines = written.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << written.toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("'%1': no signal: %2")
                                             .arg(name, QLatin1String(trouble.tileText))))
        << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1String(password))) << written.toStdString();
    EXPECT_FALSE(statsLine.contains(QLatin1String(password))) << statsLine.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Camera, TroubleTest,
    testing::Values(TroubleCase{"ClosedPort", closedPort, "connection refused", "refused"},
                    TroubleCase{"SilentPort", silentPort, "no answer", "no_answer"},
                    TroubleCase{"Http404", httpNotFound, "not found (404)", "not_found"},
                    TroubleCase{"Http401", httpUnauthorised, "wrong user or password", "unauthorised"},
                    TroubleCase{"RtspWrongPassword", rtspWrongPassword, "wrong user or password", "unauthorised"},
                    TroubleCase{"SoundOnly", soundOnly, "no video in stream", "no_video"},
                    TroubleCase{"StreamEndsEarly", streamEndsEarly, "stream ended", "ended"},
                    TroubleCase{"GarbledVideo", garbledVideo, "cannot decode", "decode_failed"}),
    [](const testing::TestParamInfo<TroubleCase>& info) { return std::string(info.param.name); });

// The camera of the wrong-password case plays for its user: the 401 came from the password.
TEST(TroubleTest, TheCameraWithAPasswordPlaysForItsUser)
{
    const RtspCamera camera(freeLoopbackPort(), false, QStringLiteral("admin:%1").arg(QLatin1String(password)));
    ASSERT_FALSE(camera.url().isEmpty()) << camera.error().toStdString();
    const QString url = withUser(camera.url(), QStringLiteral("admin:%1@").arg(QLatin1String(password)));
    ReconnectingSource source(url.toUtf8());
    std::atomic<int> pictures{0};
    std::thread reader([&] {
        SourceFrame frame;
        while (source.read(frame))
            pictures.fetch_add(1);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pictures.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const LinkStatus link = source.linkStatus();
    source.interrupt();
    reader.join();
    EXPECT_GE(pictures.load(), 3) << troubleKey(link.trouble).toStdString();
    EXPECT_EQ(link.state, LinkState::Playing);
}

// The player itself, a wall of four cameras in trouble: --stats names each
// tile's trouble, stderr says it once per camera, never in FFmpeg's own
// words alone, and the password shows nowhere.
TEST(TroubleTest, ThePlayersStatsAndStderrNameEachCamerasTrouble)
{
    const std::vector<TroubleCase> cameras{{"ClosedPort", closedPort, "connection refused", "refused"},
                                           {"Http404", httpNotFound, "not found (404)", "not_found"},
                                           {"RtspWrongPassword", rtspWrongPassword, "wrong user or password",
                                            "unauthorised"},
                                           {"SoundOnly", soundOnly, "no video in stream", "no_video"}};
    std::vector<TroubleScene> scenes(cameras.size());
    QStringList arguments;
    QStringList names;
    for (size_t i = 0; i < cameras.size(); ++i) {
        const QString url = cameras[i].make(scenes[i]);
        ASSERT_FALSE(url.isEmpty()) << scenes[i].error.toStdString();
        arguments << url;
        names << inputDisplayName(url.toUtf8());
    }
    // Long enough for each camera's first attempt, and a few more of the refused one's, on a busy machine.
    const ProcessResult result = runPlayer(arguments + QStringList{QStringLiteral("--quit-after"), QStringLiteral("6"),
                                                                   QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();

    const QStringList lines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (size_t i = 0; i < cameras.size(); ++i) {
        const QString stats = tileStatsLine(result.standardOutput, int(i) + 1);
        EXPECT_TRUE(stats.contains(QStringLiteral(" state=%1 ").arg(QLatin1String(cameras[i].state))))
            << cameras[i].name << ": " << stats.toStdString();
        const QString named = QStringLiteral("'%1': ").arg(names[int(i)]);
        const QStringList said = lines.filter(named);
        ASSERT_EQ(said.size(), 1) << cameras[i].name << ": " << result.standardError.toStdString();
        EXPECT_TRUE(said.front().startsWith(named + QStringLiteral("no signal: ") + QLatin1String(cameras[i].tileText)))
            << said.front().toStdString();
    }
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1Char('['))) << "FFmpeg's own line: " << line.toStdString();
    EXPECT_FALSE((result.standardOutput + result.standardError).contains(QLatin1String(password)))
        << result.standardError.toStdString();
}

} // namespace
