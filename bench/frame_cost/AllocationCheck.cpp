#include "AllocationCheck.h"

#include "AllocationCounter.h"
#include "FrameArrival.h"
#include "FrameRing.h"
#include "WindowSetup.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QOpenGLWidget>

#include <memory>

namespace {

constexpr int warmUpFrames = 10;
// Enough frames to tell the ring apart and fit the smallest ring.
constexpr std::size_t ringBytes = 64u << 20;

int countKnownAllocations()
{
    const std::uint64_t before = AllocationCounter::count();
    {
        AllocationCounter::Scope scope;
        auto number = std::make_unique<int>(1);
        QByteArray bytes(64, char(*number));
        bytes.detach();
    }
    return int(AllocationCounter::count() - before);
}

} // namespace

AllocationCheck AllocationCheck::run(QSize size, int frames, const FrameArrival& arrival)
{
    AllocationCheck check;
    check.hookSelfTest = countKnownAllocations();

    FrameRing ring(size, ringBytes);
    QWidget* widget = createOpenGLWidget(nullptr);
    auto* glWidget = qobject_cast<QOpenGLWidget*>(widget);
    WindowSetup::showAtSize(widget, size);
    for (int index = 0; index < warmUpFrames; ++index) {
        refreshYUV420Image(widget, &ring.yuv(index));
        arrival.repaintGL(glWidget);
    }

    std::uint64_t refreshAllocations = 0;
    std::uint64_t repaintAllocations = 0;
    for (int index = warmUpFrames; index < warmUpFrames + frames; ++index) {
        Image_YUV420P& frame = ring.yuv(index);
        std::uint64_t before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            refreshYUV420Image(widget, &frame);
        }
        refreshAllocations += AllocationCounter::count() - before;
        before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            arrival.repaintGL(glWidget);
        }
        repaintAllocations += AllocationCounter::count() - before;
    }
    destroyOpenGLWidget(widget);
    QCoreApplication::processEvents();

    check.perRefresh = double(refreshAllocations) / frames;
    check.perRepaint = double(repaintAllocations) / frames;
    return check;
}
