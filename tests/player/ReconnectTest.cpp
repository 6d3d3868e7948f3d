// A live source that keeps failing is tried less and less often: a camera
// over its stream limit takes the connection, sends a moment of video and
// drops it, and must not be reconnected every half second for ever.
#include "PlayerRun.h"
#include "source/ReconnectingSource.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = DroppingServer::Clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Four connections that drop at once, one that plays for 10.5 s, one more
// that drops: the waits double from 0.5 s while the drops come in a row, and
// start again at 0.5 s once the stream had played for 10 s.
TEST(ReconnectTest, ASourceThatAcceptsAndDropsBacksOffUntilItPlaysForTenSeconds)
{
    ClipMaker maker;
    QString error;
    const QString clip = maker.make(QStringLiteral("clip.ts"),
                                    lavfiInput(QStringLiteral("testsrc2=s=320x180:r=25"))
                                        + QStringList{QStringLiteral("-t"), QStringLiteral("12"),
                                                      QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                      QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                                      QStringLiteral("-g"), QStringLiteral("25"),
                                                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                      QStringLiteral("-f"), QStringLiteral("mpegts")},
                                    &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const QByteArray stream = readAll(clip);
    ASSERT_FALSE(stream.isEmpty());
    // What a short connection sends: about its first half second, a key frame
    // first, in whole 188-byte MPEG-TS packets.
    constexpr int packetSize = 188;
    const QByteArray moment = stream.left(stream.size() / 24 / packetSize * packetSize);
    const std::vector<double> expectedWaits{0.5, 1.0, 2.0, 4.0, 0.5};
    DroppingServer server({{moment, 0.0}, {moment, 0.0}, {moment, 0.0}, {moment, 0.0}, {stream, 10.5}, {moment, 0.0}});
    ASSERT_GT(server.port(), 0);

    ReconnectingSource source(QStringLiteral("tcp://127.0.0.1:%1").arg(server.port()).toLatin1());
    const Clock::time_point start = Clock::now();
    SourceFrame frame;
    while (server.connections().size() < expectedWaits.size() + 1 && secondsBetween(start, Clock::now()) < 40.0)
        ASSERT_TRUE(source.read(frame)) << source.errorString().toStdString();
    source.interrupt();

    const auto connections = server.connections();
    ASSERT_GE(connections.size(), expectedWaits.size() + 1);
    for (size_t i = 0; i < expectedWaits.size(); ++i) {
        const double wait = secondsBetween(connections[i].second, connections[i + 1].first);
        EXPECT_GE(wait, expectedWaits[i] * 0.9) << "before connection " << i + 2;
        EXPECT_LT(wait, expectedWaits[i] + 1.0) << "before connection " << i + 2;
    }
}

// A sender that goes away: the source reconnects, counting its attempts
// (refused, so every 0.5 s) for the tile to show, and when the sender is
// back it plays again with the count cleared.
TEST(ReconnectTest, CountsItsAttemptsWhileReconnecting)
{
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    auto sender = std::make_unique<LiveSender>(port, QStringLiteral("red"));
    ASSERT_TRUE(sender->started());
    ReconnectingSource source(QStringLiteral("tcp://127.0.0.1:%1").arg(port).toLatin1());
    SourceFrame frame;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(source.read(frame)) << source.errorString().toStdString();
    EXPECT_EQ(source.reconnectAttempt(), 0);

    sender.reset();
    std::thread reader([&] {
        // Reads what the sender had sent, then waits in the reconnects until it is back.
        while (source.read(frame) && source.reconnectCount() == 0) {
        }
    });
    std::vector<int> attemptsSeen;
    const Clock::time_point start = Clock::now();
    // Three attempts, at whatever pace a loaded machine keeps.
    while (attemptsSeen.size() < 3 && secondsBetween(start, Clock::now()) < 30.0) {
        const int attempt = source.reconnectAttempt();
        if (attempt > 0 && (attemptsSeen.empty() || attemptsSeen.back() != attempt))
            attemptsSeen.push_back(attempt);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(source.linkState(), LinkState::Reconnecting);
    sender = std::make_unique<LiveSender>(port, QStringLiteral("blue"));
    ASSERT_TRUE(sender->started());
    reader.join();
    source.interrupt();

    // 1, 2, 3, ... in order, one each 0.5 s.
    ASSERT_GE(attemptsSeen.size(), 3u);
    for (size_t i = 0; i < attemptsSeen.size(); ++i)
        EXPECT_EQ(attemptsSeen[i], int(i + 1));
    EXPECT_EQ(source.reconnectCount(), 1);
    EXPECT_EQ(source.reconnectAttempt(), 0);
}

} // namespace
