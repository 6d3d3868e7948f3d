// Tiles and the wall window driven in-process: a tile's worker stops before
// what it uses goes away, whatever is deleted first, a tile shown alone and
// put back keeps its picture while the files out of sight hold still, and
// of a wall's pages only the one shown pushes pictures.
#include "source/FfmpegSource.h"
#include "PlayerRun.h"
#include "window/PlayerWindow.h"
#include "playback/PresentScheduler.h"
#include "tile/Tile.h"
#include "window/WallWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>
#include <cmath>
#include <functional>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a source saw of its own lifetime, kept outside it so that it can be read after it is gone.
struct LifetimeProbe
{
    std::atomic<bool> destroyed{false};
    std::atomic<bool> readWhileDestroyed{false};
    std::atomic<int> reads{0};
};

// An endless grey picture (tiny by default) every `milliseconds` (by default
// every few), live or not, that notes any read during or after its destruction.
class ProbedSource : public FrameSource
{
public:
    explicit ProbedSource(std::shared_ptr<LifetimeProbe> probe, int milliseconds = 2, bool live = false,
                          QSize size = {16, 16})
        : m_probe(std::move(probe))
        , m_picture(av_frame_alloc())
        , m_milliseconds(milliseconds)
        , m_live(live)
    {
        m_picture->format = AV_PIX_FMT_YUV420P;
        m_picture->width = size.width();
        m_picture->height = size.height();
        av_frame_get_buffer(m_picture.get(), 0);
        av_frame_make_writable(m_picture.get());
        for (int plane = 0; plane < 3; ++plane)
            memset(m_picture->data[plane], 128,
                   size_t(m_picture->linesize[plane]) * size_t(plane == 0 ? size.height() : (size.height() + 1) / 2));
    }
    ~ProbedSource() override
    {
        m_probe->destroyed.store(true);
        // A read still running now would go on into a source that is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    bool read(SourceFrame& frame) override
    {
        if (m_probe->destroyed.load())
            m_probe->readWhileDestroyed.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_milliseconds));
        frame.picture = m_picture.get();
        // Not live, timestamps twice as far apart as the reads, so that the source is never behind.
        frame.durationSeconds = (m_live ? 0.001 : 0.002) * m_milliseconds;
        frame.presentationSeconds = frame.durationSeconds * m_probe->reads.fetch_add(1);
        if (m_probe->destroyed.load())
            m_probe->readWhileDestroyed.store(true);
        return true;
    }
    bool rewind() override { return true; }
    bool seek(double) override { return true; }
    QString errorString() const override { return {}; }
    int decodeErrorCount() const override { return 0; }
    bool isLive() const override { return m_live; }

private:
    std::shared_ptr<LifetimeProbe> m_probe;
    FramePtr m_picture;
    int m_milliseconds;
    bool m_live;
};

PlaybackSettings unpacedSettings()
{
    PlaybackSettings settings;
    settings.paced = false;
    return settings;
}

bool waitForFramesShown(const Tile& tile, int frames)
{
    return QTest::qWaitFor([&] { return tile.controller().stats().wholeRun().frames >= frames; }, 20000);
}

enum class DeletedFirst { Tile, Window };

class TileLifetimeTest : public testing::TestWithParam<DeletedFirst>
{
};

// The worker is mid-stream (unpaced, it never waits) when the tile or the
// window holding its widget goes.
TEST_P(TileLifetimeTest, TheWorkerStopsBeforeItsSourceGoes)
{
    auto probe = std::make_shared<LifetimeProbe>();
    PresentScheduler scheduler(true);
    const PlaybackSettings options = unpacedSettings();
    auto tile = std::make_unique<Tile>(std::make_unique<ProbedSource>(probe), QStringLiteral("probe"), options,
                                       scheduler);
    auto window = std::make_unique<WallWindow>(std::vector<Tile*>{tile.get()}, QSize(320, 180));
    window->show();
    tile->start();
    ASSERT_TRUE(waitForFramesShown(*tile, 5));
    ASSERT_GT(probe->reads.load(), 5);

    if (GetParam() == DeletedFirst::Window)
        window.reset();
    tile.reset();
    window.reset();
    EXPECT_TRUE(probe->destroyed.load());
    EXPECT_FALSE(probe->readWhileDestroyed.load());
}

INSTANTIATE_TEST_SUITE_P(Tile, TileLifetimeTest, testing::Values(DeletedFirst::Tile, DeletedFirst::Window),
                         [](const testing::TestParamInfo<DeletedFirst>& info) {
                             return info.param == DeletedFirst::Tile ? std::string("TileFirst")
                                                                     : std::string("WindowFirst");
                         });

std::unique_ptr<FrameSource> openClip(const QString& path)
{
    auto source = std::make_unique<FfmpegSource>(QFile::encodeName(path));
    return source->open() ? std::move(source) : nullptr;
}

QColor centreOf(QOpenGLWidget* video)
{
    const QImage picture = video->grabFramebuffer();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

void doubleClick(QWidget* widget)
{
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(centre), QPointF(widget->mapToGlobal(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Two looping clips, red and blue. Double-clicking the red tile shows it
// alone: its widget moves into the other layout and still shows red. The blue
// tile, out of sight, holds still (a file out of sight is not decoded); back
// on the wall it shows blue again and plays on.
TEST(WallWindowTest, ATileShownAloneKeepsItsPictureAndTheHiddenOnesComeBack)
{
    ClipMaker maker;
    QString error;
    const QString redClip = maker.make(QStringLiteral("red.mkv"),
                                       lavfiInput(QStringLiteral("color=c=red:s=160x90:r=25"))
                                           + QStringList{QStringLiteral("-frames:v"), QStringLiteral("25"),
                                                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                         QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                                       &error);
    const QString blueClip = maker.make(QStringLiteral("blue.mkv"),
                                        lavfiInput(QStringLiteral("color=c=blue:s=160x90:r=25"))
                                            + QStringList{QStringLiteral("-frames:v"), QStringLiteral("25"),
                                                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                          QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                                        &error);
    ASSERT_FALSE(redClip.isEmpty() || blueClip.isEmpty()) << error.toStdString();
    PlaybackSettings options;
    options.loop = true;
    PresentScheduler scheduler(true);
    auto redSource = openClip(redClip);
    auto blueSource = openClip(blueClip);
    ASSERT_TRUE(redSource && blueSource);
    Tile redTile(std::move(redSource), QStringLiteral("red"), options, scheduler);
    Tile blueTile(std::move(blueSource), QStringLiteral("blue"), options, scheduler);
    WallWindow window({&redTile, &blueTile}, QSize(640, 360));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    redTile.start();
    blueTile.start();
    ASSERT_TRUE(waitForFramesShown(redTile, 3));
    ASSERT_TRUE(waitForFramesShown(blueTile, 3));

    QOpenGLWidget* red = redTile.video();
    bool contextRecreated = false;
    const QMetaObject::Connection watch = QObject::connect(
        red->context(), &QOpenGLContext::aboutToBeDestroyed, [&] { contextRecreated = true; });
    doubleClick(red);
    EXPECT_EQ(window.aloneTile(), 0);
    EXPECT_FALSE(blueTile.view()->isVisible());
    // The picture is the one the widget kept, before the next frame arrives.
    EXPECT_LE(channelDistance(centreOf(red), {255, 0, 0}), 4)
        << "context re-created: " << contextRecreated;
    QObject::disconnect(watch);
    const int blueShownAlone = int(blueTile.controller().stats().wholeRun().frames);
    // The pictures already decoded as it went out of sight (in the worker,
    // the mailbox and the controller) come due and are held; then nothing
    // more comes, where playing on would bring a dozen in half a second. The
    // red tile's pictures, on the same clock, tell the time: eight of them
    // for those on the way, then twelve more.
    const auto redShown = [&] { return int(redTile.controller().stats().wholeRun().frames); };
    ASSERT_TRUE(waitForFramesShown(redTile, redShown() + 8));
    const int heldOnTheWay = blueTile.controller().framesHidden();
    ASSERT_TRUE(waitForFramesShown(redTile, redShown() + 12));
    EXPECT_EQ(blueTile.controller().framesHidden(), heldOnTheWay);
    EXPECT_EQ(blueTile.controller().stats().wholeRun().frames, blueShownAlone);

    doubleClick(red);
    EXPECT_EQ(window.aloneTile(), -1);
    EXPECT_TRUE(blueTile.view()->isVisible());
    ASSERT_TRUE(waitForFramesShown(blueTile, blueShownAlone + 3));
    EXPECT_LE(channelDistance(centreOf(blueTile.video()), {0, 0, 255}), 4);
    EXPECT_LE(channelDistance(centreOf(red), {255, 0, 0}), 4);

    // The number keys do the same.
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(window.aloneTile(), 1);
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(window.aloneTile(), -1);
}

// A live source at 25 fps paused for 25 pictures (a second): the pictures
// that replace each other unseen meanwhile are what pausing means, not drops.
TEST(LivePauseTest, PausingALiveTileCountsNoDrops)
{
    PresentScheduler scheduler(false);
    const PlaybackSettings options;
    const auto probe = std::make_shared<LifetimeProbe>();
    Tile tile(std::make_unique<ProbedSource>(probe, 40, true), QStringLiteral("live"), options, scheduler);
    PlayerWindow window(tile.view(), tile.video());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tile.start();
    ASSERT_TRUE(waitForFramesShown(tile, 5));
    const qint64 droppedBefore = tile.controller().stats().droppedFrames();
    tile.controller().setPaused(true);
    const int readBeforePause = probe->reads.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->reads.load() >= readBeforePause + 25; }, 20000));
    tile.controller().setPaused(false);
    const qint64 shownBefore = tile.controller().stats().wholeRun().frames;
    ASSERT_TRUE(waitForFramesShown(tile, int(shownBefore) + 2));
    // A loaded machine may drop one late picture or two besides.
    EXPECT_LE(tile.controller().stats().droppedFrames() - droppedBefore, 4);
}

// Three endless sources in a grid of one cell: three pages. Only the tile in
// sight pushes; a tile first shown on a later page starts playing then, and
// one that leaves keeps its newest picture instead of pushing it.
TEST(WallWindowTest, OnlyTheTileOfThePageShownPushesItsPictures)
{
    PresentScheduler scheduler(true);
    const PlaybackSettings options = unpacedSettings();
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<Tile*> wall;
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(std::make_unique<Tile>(std::make_unique<ProbedSource>(std::make_shared<LifetimeProbe>()),
                                               QStringLiteral("probe"), options, scheduler));
        wall.push_back(tiles.back().get());
    }
    WallWindow window(wall, QSize(320, 180), QSize(1, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (Tile* tile : wall)
        tile->start();
    ASSERT_EQ(window.pageCount(), 3);
    ASSERT_TRUE(waitForFramesShown(*wall[0], 5));
    EXPECT_EQ(wall[1]->controller().stats().wholeRun().frames, 0);
    EXPECT_EQ(wall[2]->controller().stats().wholeRun().frames, 0);

    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.page(), 1);
    ASSERT_TRUE(waitForFramesShown(*wall[1], 5));
    const qint64 firstShown = wall[0]->controller().stats().wholeRun().frames;
    ASSERT_TRUE(QTest::qWaitFor([&] { return wall[0]->controller().framesHidden() >= 1; }, 20000));
    EXPECT_EQ(wall[0]->controller().stats().wholeRun().frames, firstShown);
    EXPECT_EQ(wall[2]->controller().stats().wholeRun().frames, 0);

    // Round, backwards: the last page.
    QTest::keyClick(&window, Qt::Key_PageUp);
    QTest::keyClick(&window, Qt::Key_PageUp);
    EXPECT_EQ(window.page(), 2);
    ASSERT_TRUE(waitForFramesShown(*wall[2], 5));
}

// Eight live sources at 25 fps, each at a phase of its own: the window is
// composed once per tick of the wall (25 a second), not once per picture,
// and the pictures still go up at their rate.
TEST(LiveWallTest, ComposesAtMostOncePerTick)
{
    constexpr int frameMilliseconds = 40;
    constexpr int tileCount = 8;
    PresentScheduler scheduler(true);
    const PlaybackSettings options;
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<Tile*> wall;
    for (int i = 0; i < tileCount; ++i) {
        tiles.push_back(std::make_unique<Tile>(
            std::make_unique<ProbedSource>(std::make_shared<LifetimeProbe>(), frameMilliseconds, true),
            QStringLiteral("camera"), options, scheduler));
        wall.push_back(tiles.back().get());
    }
    WallWindow window(wall, QSize(640, 360));
    scheduler.watchCompositions(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (Tile* tile : wall) {
        tile->start();
        // Phases apart.
        QTest::qWait(frameMilliseconds / tileCount);
    }
    for (Tile* tile : wall)
        ASSERT_TRUE(waitForFramesShown(*tile, 10));
    const qint64 flushesBefore = window.flushCount();
    qint64 framesBefore = 0;
    for (Tile* tile : wall)
        framesBefore += tile->controller().stats().wholeRun().frames;
    QElapsedTimer clock;
    clock.start();
    for (Tile* tile : wall)
        ASSERT_TRUE(waitForFramesShown(*tile, int(tile->controller().stats().wholeRun().frames) + 50));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    qint64 frames = -framesBefore;
    for (Tile* tile : wall)
        frames += tile->controller().stats().wholeRun().frames;
    const double compositionsPerSecond = double(window.flushCount() - flushesBefore) / seconds;
    const double tickRate = 1000.0 / frameMilliseconds;
    EXPECT_LE(compositionsPerSecond, tickRate * 1.1) << frames << " pictures in " << seconds << " s";
    // Composing less must not mean showing less: each tile keeps near its rate on a loaded machine.
    EXPECT_GE(double(frames) / seconds / tileCount, tickRate * 0.5) << compositionsPerSecond << " compositions/s";
}

// The size a tile's widget covers on screen, in device pixels.
QSize areaOf(const Tile& tile)
{
    const QOpenGLWidget* video = tile.video();
    return QSize(int(std::ceil(video->width() * video->devicePixelRatioF())),
                 int(std::ceil(video->height() * video->devicePixelRatioF())));
}

::testing::AssertionResult pushesAt(const Tile& tile, const std::function<QSize()>& size)
{
    if (QTest::qWaitFor([&] { return tile.controller().pushedSize() == size(); }, 20000))
        return ::testing::AssertionSuccess();
    const QSize pushed = tile.controller().pushedSize();
    return ::testing::AssertionFailure() << "pushed " << pushed.width() << "x" << pushed.height() << ", meant "
                                         << size().width() << "x" << size().height();
}

// A wall of four 1080p inputs: each tile gets its pictures at its widget's
// size, and again after the window is resized; shown alone a tile gets them
// at their own size, and back on the wall at its cell's again; a wall full
// screen goes on following its cells.
TEST(ShownSizeTest, ATilesPicturesFollowItsArea)
{
    const QSize full(1920, 1080);
    PresentScheduler scheduler(true);
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<Tile*> wall;
    for (int i = 0; i < 4; ++i) {
        tiles.push_back(std::make_unique<Tile>(
            std::make_unique<ProbedSource>(std::make_shared<LifetimeProbe>(), 20, false, full),
            QStringLiteral("probe"), unpacedSettings(), scheduler));
        wall.push_back(tiles.back().get());
    }
    WallWindow window(wall, QSize(640, 360));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (Tile* tile : wall)
        tile->start();
    const Tile& first = *wall[0];
    const auto area = [&] { return areaOf(first); };
    ASSERT_TRUE(pushesAt(first, area));
    EXPECT_LT(first.controller().pushedSize().width(), 400);
    EXPECT_EQ(first.controller().frameSize(), full);
    EXPECT_TRUE(pushesAt(*wall[3], [&] { return areaOf(*wall[3]); }));

    const QSize before = area();
    window.resize(window.width() * 3 / 2, window.height() * 3 / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area() != before; }, 20000));
    EXPECT_TRUE(pushesAt(first, area));

    window.toggleAlone(0);
    EXPECT_TRUE(pushesAt(first, [&] { return full; }));
    window.toggleAlone(0);
    EXPECT_TRUE(pushesAt(first, area));

    // Xvfb has no window manager to make the window as large as the screen; the state changes all the same.
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isFullScreen(); }, 20000));
    QTest::qWait(200);
    EXPECT_TRUE(pushesAt(first, area));
}

TEST(ShownSizeTest, FullSizeKeepsEveryPictureWhole)
{
    const QSize full(1920, 1080);
    PresentScheduler scheduler(true);
    PlaybackSettings options = unpacedSettings();
    options.fullSize = true;
    Tile tile(std::make_unique<ProbedSource>(std::make_shared<LifetimeProbe>(), 20, false, full),
              QStringLiteral("probe"), options, scheduler);
    WallWindow window({&tile}, QSize(320, 180));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tile.start();
    ASSERT_TRUE(waitForFramesShown(tile, 3));
    EXPECT_EQ(tile.controller().pushedSize(), full);
}

} // namespace
