// Streams that deliver in bursts play at their frame rate, alone and as a
// tile, as mpv plays them: a live HLS stream (a whole segment at once, every
// second), a complete HLS or DASH playlist over HTTP, and a sender that
// writes a second of pictures at once. A camera that sends in real time keeps
// its small latency all the same.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

constexpr double frameRate = 25.0;
constexpr int playSeconds = 8;
// Starting a stream takes a second or two (an HLS player fetches the
// playlist and three segments first): the rest of the run must play.
constexpr double leastSecondsShown = 4.0;
// What starting a server or a writer may take on a loaded machine.
constexpr int startMilliseconds = 60000;

// A helper process, stopped on deletion.
class HelperProcess
{
public:
    HelperProcess(const QString& program, const QStringList& arguments, const QString& directory = {})
    {
        m_process.setWorkingDirectory(directory);
        m_process.start(program, arguments);
    }
    ~HelperProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The first line it prints that matches `pattern`, its first capture; empty if none came in time.
    QString waitForLine(const QRegularExpression& pattern)
    {
        const QDeadlineTimer deadline(startMilliseconds);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            while (m_process.canReadLine()) {
                const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(m_process.readLine()));
                if (match.hasMatch())
                    return match.captured(1);
            }
            m_process.waitForReadyRead(100);
        }
        return {};
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// Python's HTTP server on 127.0.0.1, serving `directory`.
class HttpDirectory
{
public:
    explicit HttpDirectory(const QString& directory)
        : m_server(QStringLiteral(SYSTEM_PYTHON),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("0")},
                   directory)
        , m_port(m_server.waitForLine(QRegularExpression(QStringLiteral("port (\\d+)"))))
    {
    }

    // The URL of `name` in the directory; empty if the server did not start.
    QString url(const QString& name) const
    {
        return m_port.isEmpty() ? QString() : QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port, name);
    }

private:
    HelperProcess m_server;
    QString m_port;
};

QStringList testPicture()
{
    return lavfiInput(QStringLiteral("testsrc2=s=320x180:r=25"))
        + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

// Whether `playlist` lists at least `segments` segments, waiting for it.
bool waitForSegments(const QString& playlist, int segments)
{
    const QDeadlineTimer deadline(startMilliseconds);
    while (!deadline.hasExpired()) {
        QFile file(playlist);
        if (file.open(QIODevice::ReadOnly) && file.readAll().count(".ts\n") >= segments)
            return true;
        QThread::msleep(100);
    }
    return false;
}

enum class StreamKind {
    LiveHls,     // ffmpeg writing 1 s segments in real time, the playlist keeping the last five
    HlsOnDemand, // a complete playlist of 1 s segments
    DashOnDemand,
    Bursts,      // a second of MPEG-TS over TCP at once, every second
};

// One stream of the kind, served on 127.0.0.1 for as long as it lives.
class BurstyStream
{
public:
    explicit BurstyStream(StreamKind kind)
    {
        switch (kind) {
        case StreamKind::LiveHls:
            m_writer = std::make_unique<HelperProcess>(
                QStringLiteral(FFMPEG_EXECUTABLE),
                QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"),
                            QStringLiteral("-re")}
                    + testPicture()
                    + QStringList{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                                  QStringLiteral("1"), QStringLiteral("-hls_list_size"), QStringLiteral("5"),
                                  QStringLiteral("-hls_flags"), QStringLiteral("delete_segments"),
                                  m_maker.path(QStringLiteral("live.m3u8"))});
            // An HLS player starts three segments from the live edge.
            if (!waitForSegments(m_maker.path(QStringLiteral("live.m3u8")), 3)) {
                m_error = QStringLiteral("no live playlist: ") + m_writer->errors();
                return;
            }
            serve(QStringLiteral("live.m3u8"));
            break;
        case StreamKind::HlsOnDemand:
            if (make(QStringLiteral("vod.m3u8"),
                     {QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("1"),
                      QStringLiteral("-hls_playlist_type"), QStringLiteral("vod")}))
                serve(QStringLiteral("vod.m3u8"));
            break;
        case StreamKind::DashOnDemand:
            if (make(QStringLiteral("vod.mpd"),
                     {QStringLiteral("-f"), QStringLiteral("dash"), QStringLiteral("-seg_duration"),
                      QStringLiteral("1")}))
                serve(QStringLiteral("vod.mpd"));
            break;
        case StreamKind::Bursts:
            if (!make(QStringLiteral("second%03d.ts"),
                      {QStringLiteral("-f"), QStringLiteral("segment"), QStringLiteral("-segment_time"),
                       QStringLiteral("1"), QStringLiteral("-segment_format"), QStringLiteral("mpegts")}))
                break;
            QStringList arguments{QStringLiteral(BURST_SENDER_SCRIPT)};
            const QDir directory(m_maker.path({}));
            for (const QString& second : directory.entryList({QStringLiteral("second*.ts")}, QDir::Files, QDir::Name))
                arguments << directory.filePath(second);
            m_writer = std::make_unique<HelperProcess>(QStringLiteral(SYSTEM_PYTHON), arguments);
            m_url = m_writer->waitForLine(QRegularExpression(QStringLiteral("^(tcp://\\S+)")));
            if (m_url.isEmpty())
                m_error = QStringLiteral("the burst sender did not start: ") + m_writer->errors();
            break;
        }
    }

    // Empty if it could not be served (then see error()).
    const QString& url() const { return m_url; }
    const QString& error() const { return m_error; }

private:
    // Twelve seconds of the test picture as `name`, in `format`.
    bool make(const QString& name, const QStringList& format)
    {
        const QStringList arguments =
            testPicture() + QStringList{QStringLiteral("-t"), QStringLiteral("12")} + format;
        return !m_maker.make(name, arguments, &m_error).isEmpty();
    }
    void serve(const QString& name)
    {
        m_http = std::make_unique<HttpDirectory>(m_maker.path({}));
        m_url = m_http->url(name);
        if (m_url.isEmpty())
            m_error = QStringLiteral("the HTTP server did not start");
    }

    ClipMaker m_maker;
    std::unique_ptr<HelperProcess> m_writer;
    std::unique_ptr<HttpDirectory> m_http;
    QString m_url;
    QString m_error;
};

// The --stats line of a player alone.
QString summaryLine(const QString& standardOutput)
{
    const QStringList lines = standardOutput.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->contains(QStringLiteral(" frames=")))
            return *line;
    }
    return {};
}

double droppedShare(const QString& statsLine)
{
    const int frames = statsValue(statsLine, QStringLiteral("frames"));
    const int dropped = statsValue(statsLine, QStringLiteral("dropped"));
    return frames + dropped > 0 ? double(dropped) / double(frames + dropped) : 1.0;
}

struct PacingCase
{
    const char* name;
    StreamKind kind;
    bool asTile; // on a wall beside the steady stream, or alone with the steady stream alone beside it
};

void PrintTo(const PacingCase& pacingCase, std::ostream* out)
{
    *out << pacingCase.name;
}

// A steady stream of the sort of a bursty one: a live sender for a live
// stream, a clip for one on demand. Played at the same time, it shows what
// the machine can play meanwhile, under the same rules.
class SteadyStream
{
public:
    explicit SteadyStream(StreamKind kind)
    {
        if (kind == StreamKind::LiveHls || kind == StreamKind::Bursts) {
            const int port = freeLoopbackPort();
            m_sender = std::make_unique<LiveSender>(port, QStringLiteral("red"));
            if (port > 0 && m_sender->started())
                m_url = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
            else
                m_error = QStringLiteral("the live sender did not start");
            return;
        }
        m_url = m_maker.make(QStringLiteral("steady.mkv"),
                             testPicture() + QStringList{QStringLiteral("-t"), QStringLiteral("12")}, &m_error);
    }

    const QString& url() const { return m_url; }
    const QString& error() const { return m_error; }

private:
    ClipMaker m_maker;
    std::unique_ptr<LiveSender> m_sender;
    QString m_url;
    QString m_error;
};

class BurstyStreamTest : public testing::TestWithParam<PacingCase>
{
};

// Judged against the steady stream, which shows the rate the machine can
// keep: at least half its rate, with at most 30% more of the pictures
// dropped. Before bursts were paced, these streams showed 2-4 fps with 90% of
// their pictures dropped; paced, on a quiet machine, 186-201 of 200 at 25 fps,
// and beside stress-ng on every core down to 75% of the steady stream's rate
// with 18% more dropped: there the bursty stream's sender and server are
// starved as well and its bursts come later. The bounds sit between the two.
TEST_P(BurstyStreamTest, PlaysAtItsFrameRate)
{
    const BurstyStream stream(GetParam().kind);
    ASSERT_FALSE(stream.url().isEmpty()) << stream.error().toStdString();
    const SteadyStream steady(GetParam().kind);
    ASSERT_FALSE(steady.url().isEmpty()) << steady.error().toStdString();
    const QStringList run{QStringLiteral("--quit-after"), QString::number(playSeconds), QStringLiteral("--stats")};

    QString line;
    QString steadyLine;
    std::string stats;
    if (GetParam().asTile) {
        const ProcessResult result = runPlayer(QStringList{stream.url(), steady.url()} + run);
        ASSERT_FALSE(result.crashed);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        line = tileStatsLine(result.standardOutput, 1);
        steadyLine = tileStatsLine(result.standardOutput, 2);
        stats = result.standardOutput.toStdString();
        EXPECT_EQ(statsValue(line, QStringLiteral("reconnects")), 0) << stats;
    } else {
        QProcess steadyPlayer;
        steadyPlayer.start(QStringLiteral(PLAYER_EXECUTABLE), QStringList{steady.url()} + run);
        const ProcessResult result = runPlayer(QStringList{stream.url()} + run);
        const ProcessResult steadyResult = waitForEnd(steadyPlayer, 60000);
        ASSERT_FALSE(result.crashed);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        ASSERT_FALSE(steadyResult.crashed);
        ASSERT_EQ(steadyResult.exitCode, 0) << steadyResult.standardError.toStdString();
        line = summaryLine(result.standardOutput);
        steadyLine = summaryLine(steadyResult.standardOutput);
        stats = (line + QLatin1Char('\n') + steadyLine).toStdString();
    }
    const double expectedRate = std::min(frameRate, statsFigure(steadyLine, QStringLiteral("fps")));
    EXPECT_GE(statsValue(line, QStringLiteral("frames")), leastSecondsShown * expectedRate) << stats;
    EXPECT_LE(droppedShare(line), 0.3 + droppedShare(steadyLine)) << stats;
    EXPECT_GE(statsFigure(line, QStringLiteral("fps")), 0.5 * expectedRate) << stats;
}

INSTANTIATE_TEST_SUITE_P(
    LivePacing, BurstyStreamTest,
    testing::Values(PacingCase{"LiveHlsAlone", StreamKind::LiveHls, false},
                    PacingCase{"LiveHlsAsATile", StreamKind::LiveHls, true},
                    PacingCase{"HlsOnDemandAlone", StreamKind::HlsOnDemand, false},
                    PacingCase{"HlsOnDemandAsATile", StreamKind::HlsOnDemand, true},
                    PacingCase{"DashOnDemandAlone", StreamKind::DashOnDemand, false},
                    PacingCase{"BurstsAlone", StreamKind::Bursts, false},
                    PacingCase{"BurstsAsATile", StreamKind::Bursts, true}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

// A camera that sends in real time has its pictures shown as they come, not
// held back by the room a bursty stream needs: over MPEG-TS/TCP and RTSP on
// loopback it measured 0.1-0.25 s from sending to pushing under load, before
// and after bursts were paced; a delay near the 4 s a live source may fall
// behind would be far over this.
TEST(LivePacingTest, ACameraKeepsItsLatency)
{
    ClipMaker maker;
    QString error;
    const QString clip =
        maker.make(QStringLiteral("beside.mkv"), testPicture() + QStringList{QStringLiteral("-t"), QStringLiteral("12")},
                   &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const ProcessResult overTcp = runPlayerWithSender(
        {QStringLiteral("URL"), clip, QStringLiteral("--quit-after"), QString::number(playSeconds),
         QStringLiteral("--stats")},
        {{QStringLiteral("red"), 0}});
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    const RtspCamera camera(port);
    ASSERT_FALSE(camera.url().isEmpty()) << camera.error().toStdString();
    const ProcessResult overRtsp = runPlayer({camera.url(), clip, QStringLiteral("--quit-after"),
                                              QString::number(playSeconds), QStringLiteral("--stats")});
    for (const ProcessResult* result : {&overTcp, &overRtsp}) {
        ASSERT_FALSE(result->crashed);
        ASSERT_EQ(result->exitCode, 0) << result->standardError.toStdString();
        // A loaded machine may show fewer: what counts here is how soon they go up.
        const QString line = tileStatsLine(result->standardOutput, 1);
        EXPECT_GT(statsValue(line, QStringLiteral("frames")), 0) << line.toStdString();
        const double latency = statsFigure(line, QStringLiteral("latency_ms"));
        EXPECT_GT(latency, 0.0) << line.toStdString();
        EXPECT_LT(latency, 750.0) << line.toStdString();
    }
}

} // namespace
