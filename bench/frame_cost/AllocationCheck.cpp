#include "AllocationCheck.h"

#include "AllocationCounter.h"
#include "FrameArrival.h"
#include "FrameRing.h"
#include "ReferenceYuvWidget.h"
#include "WindowSetup.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

namespace {

constexpr int warmUpFrames = 10;
// Enough distinct frames without the full ring's set-up time.
constexpr std::size_t ringBytes = 64u << 20;

int countKnownAllocations()
{
    const AllocationCounter::Counts before = AllocationCounter::count();
    {
        AllocationCounter::Scope scope;
        auto number = std::make_unique<int>(1);
        QByteArray bytes(64, char(*number));
        bytes.detach();
    }
    return int((AllocationCounter::count() - before).total);
}

class Tally
{
public:
    void count(const std::function<void()>& work)
    {
        const AllocationCounter::Counts before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            work();
        }
        const AllocationCounter::Counts made = AllocationCounter::count() - before;
        m_sum.total += made.total;
        m_sum.program += made.program;
        m_sum.qt += made.qt;
        m_sum.glDriver += made.glDriver;
    }

    AllocationCheck::PerFrame perFrame(int frames) const
    {
        return { double(m_sum.total) / frames, double(m_sum.program) / frames, double(m_sum.qt) / frames,
                 double(m_sum.glDriver) / frames };
    }

private:
    AllocationCounter::Counts m_sum;
};

} // namespace

AllocationCheck AllocationCheck::run(QSize size, int frames, const FrameArrival& arrival)
{
    AllocationCheck check;
    check.hookSelfTest = countKnownAllocations();
    FrameRing ring(size, ringBytes);

    QWidget* widget = createOpenGLWidget(nullptr);
    auto* glWidget = qobject_cast<QOpenGLWidget*>(widget);
    WindowSetup::showAtSize(widget, size);
    Tally refresh;
    Tally repaint;
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        Image_YUV420P& frame = ring.yuv(index);
        if (index < warmUpFrames) {
            refreshYUV420Image(widget, &frame);
            arrival.repaintGL(glWidget);
            continue;
        }
        refresh.count([&] { refreshYUV420Image(widget, &frame); });
        repaint.count([&] { arrival.repaintGL(glWidget); });
    }
    destroyOpenGLWidget(widget);

    ReferenceYuvWidget reference(size);
    WindowSetup::showAtSize(&reference, size);
    Tally upload;
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        if (index < warmUpFrames)
            reference.upload(ring.yuv(index));
        else
            upload.count([&] { reference.upload(ring.yuv(index)); });
        arrival.repaintGL(&reference);
    }
    QCoreApplication::processEvents();

    check.refresh = refresh.perFrame(frames);
    check.repaint = repaint.perFrame(frames);
    check.referenceUpload = upload.perFrame(frames);
    return check;
}
