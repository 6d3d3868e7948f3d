// A wall of 16 widgets, as the demo player shows 16 inputs: each widget has a
// context of its own, and the library reaches GL through each widget's own
// 3.3 core table. Shows that a table is looked up once per context (counting
// the calls of GL33::resolve, the one place that looks one up), not once per
// push or paint, and that pushing a frame into every widget and painting them
// all allocates nothing on the heap in the library, nor in Qt on its behalf
// but the window's update request that the first push of each pass posts.
// Heap allocations are counted by the counter the benchmarks also use
// (support/CallAllocations.h), whose allocator entry points this test takes.
#include "CallAllocations.h"
#include "CountingAllocator.inc"
#include "GLShader/GLFunctions.h"
#include "GLTestSupport.h"
#include "TestAccess.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QEvent>
#include <QSet>
#include <QGridLayout>
#include <QOpenGLWidget>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int tileCount = 16;
constexpr int columns = 4;
// The wall's tiles: 1920x1080 in a 4x4 grid.
constexpr QSize windowSize(1920, 1076);
// Larger than a tile, so that every push also builds a mipmap level.
constexpr QSize frameSize(640, 360);
constexpr int warmUpRounds = 5;
constexpr int countedRounds = 20;

std::string describe(const CallAllocations& tally, const char* what)
{
    const AllocationCounter::Counts& sum = tally.sum();
    return std::to_string(tally.calls()) + " " + what + ": " + std::to_string(sum.total) + " allocations, "
        + std::to_string(sum.program) + " in the library (code linked into this test), " + std::to_string(sum.qt)
        + " in Qt, " + std::to_string(sum.glDriver) + " in the GL driver";
}

Image_YUV420P yuvFrame(int seed)
{
    Image_YUV420P frame;
    frame.width = frameSize.width();
    frame.height = frameSize.height();
    frame.yData = QByteArray(frameSize.width() * frameSize.height(), char(40 + seed));
    frame.uData = QByteArray(frameSize.width() / 2 * (frameSize.height() / 2), char(100 + seed));
    frame.vData = QByteArray(frameSize.width() / 2 * (frameSize.height() / 2), char(160 - seed));
    return frame;
}

class WallOf16 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter must see allocations at all, or every 0 below proves nothing.
        ASSERT_EQ(countKnownAllocations(), 2) << "the allocation counter does not count";

        resolutionsBefore = GL33::resolutionCount();
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        for (int i = 0; i < tileCount; ++i) {
            widgets.push_back(createOpenGLWidget(&window));
            grid->addWidget(widgets.back(), i / columns, i % columns);
            widgets.back()->installEventFilter(&paints);
        }
        window.resize(windowSize);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        processEvents();
        for (QWidget* widget : widgets)
            ASSERT_TRUE(PlayerGLWidgetTestAccess::isInit(*qobject_cast<PlayerGLWidget*>(widget)));
        // Minified, as on the player's wall.
        ASSERT_LT(widgets.front()->width(), frameSize.width());
    }

    void TearDown() override
    {
        for (QWidget* widget : widgets)
            destroyOpenGLWidget(widget);
    }

    // One round: a frame pushed into every widget in one pass, then one
    // repaint of the window that paints them all.
    template <typename Push>
    void round(Push push, bool counted)
    {
        paints.counting = counted;
        for (QWidget* widget : widgets) {
            if (counted)
                pushes.count([&] { push(widget); });
            else
                push(widget);
        }
        window.repaint();
        processEvents();
        paints.counting = false;
    }

    template <typename Push>
    void play(Push push)
    {
        for (int i = 0; i < warmUpRounds; ++i)
            round(push, false);
        AllocationCounter::forgetCallers();
        for (int i = 0; i < countedRounds; ++i)
            round(push, true);
    }

    void expectNoAllocationOutsideTheDriver()
    {
        const AllocationCounter::Counts& pushed = pushes.sum();
        const AllocationCounter::Counts& painted = paints.allocations.sum();
        // Where the allocations outside the driver came from, for a count that is not what it should be.
        const std::string callers = "\n" + AllocationCounter::describeCallers();
        const std::string pushText = describe(pushes, "pushes");
        const std::string paintText = describe(paints.allocations, "paints");
        EXPECT_EQ(pushes.calls(), countedRounds * tileCount);
        // Every widget painted in every round.
        EXPECT_GE(paints.allocations.calls(), countedRounds * tileCount);
        EXPECT_EQ(pushed.program, 0u) << pushText << callers;
        // The first push of a pass posts the window's update request (QWidget::update()
        // allocates the event); the other 15 find it posted. Nothing else.
        EXPECT_LE(pushed.qt, std::uint64_t(countedRounds)) << pushText << callers;
        EXPECT_EQ(painted.program, 0u) << paintText << callers;
        EXPECT_EQ(painted.qt, 0u) << paintText << callers;
        // Mesa's own, below the GL calls, is not the library's to remove; shown for the record.
        RecordProperty("pushes", pushText);
        RecordProperty("paints", paintText);
        std::printf("%s\n%s\n", pushText.c_str(), paintText.c_str());
    }

    QWidget window;
    std::vector<QWidget*> widgets;
    PaintEventAllocations paints;
    CallAllocations pushes;
    int resolutionsBefore = 0;
};

} // namespace

TEST_F(WallOf16, OneTableLookupPerContext)
{
    // One per widget, each with a context of its own, when Qt initialised it.
    EXPECT_EQ(GL33::resolutionCount() - resolutionsBefore, tileCount);
    QSet<QOpenGLContext*> contexts;
    for (QWidget* widget : widgets)
        contexts.insert(static_cast<QOpenGLWidget*>(widget)->context());
    EXPECT_EQ(contexts.size(), tileCount);

    Image_YUV420P frame = yuvFrame(0);
    QImage image = solidImage(frameSize, QColor(200, 60, 30));
    play([&](QWidget* widget) { refreshYUV420Image(widget, &frame); });
    play([&](QWidget* widget) { refreshRGBAImage(widget, image); });
    EXPECT_EQ(GL33::resolutionCount() - resolutionsBefore, tileCount) << "pushes or paints looked a table up";

    // A context Qt makes anew (the widget moved into another window) is looked up once more.
    QWidget otherWindow;
    ASSERT_TRUE(movedWithANewContext(widgets.front(), otherWindow, QSize(480, 270)));
    EXPECT_EQ(GL33::resolutionCount() - resolutionsBefore, tileCount + 1);
    refreshRGBAImage(widgets.front(), image);
    EXPECT_TRUE(pixelNear(grab(widgets.front()), { 240, 135 }, QColor(200, 60, 30)));
    EXPECT_EQ(GL33::resolutionCount() - resolutionsBefore, tileCount + 1);
    destroyOpenGLWidget(widgets.front());
    widgets.erase(widgets.begin());
}

TEST_F(WallOf16, NoAllocationPerYuvPushOrPaint)
{
    // Alternating frames, so that every push changes what the textures hold.
    Image_YUV420P frames[] = { yuvFrame(0), yuvFrame(1) };
    int next = 0;
    play([&](QWidget* widget) { refreshYUV420Image(widget, &frames[(next++ / tileCount) % 2]); });
    expectNoAllocationOutsideTheDriver();
}

TEST_F(WallOf16, NoAllocationPerRgbaPushOrPaint)
{
    QImage images[] = { solidImage(frameSize, QColor(200, 60, 30)), solidImage(frameSize, QColor(20, 160, 90)) };
    int next = 0;
    play([&](QWidget* widget) { refreshRGBAImage(widget, images[(next++ / tileCount) % 2]); });
    expectNoAllocationOutsideTheDriver();
}
