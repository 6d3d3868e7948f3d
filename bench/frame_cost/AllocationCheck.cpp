/*
 * Counts allocations by showing a run of frames on a widget and dividing the sums by the number of
 * counted frames. Each library path gets a widget of its own, refreshed and repainted in
 * countLibraryPath(), while run() goes through the paths one after another and then repeats the
 * same loop by hand for the reference widget, whose upload is not a library call. Warm-up frames
 * take the same steps as counted ones but stay out of the sums. The counter keeps its tallies per
 * thread, so the calls to be measured must be made on the calling thread.
 */
#include "AllocationCheck.h"

#include "CallAllocations.h"
#include "CountingAllocator.inc"
#include "FrameArrival.h"
#include "FrameRing.h"
#include "PathNames.h"
#include "ReferenceYuvWidget.h"
#include "WindowSetup.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

namespace {

// These come on top of the requested frames: for 100 frames the index runs from 0 to 109, and the
// sums of 10 to 109 are divided by 100.
constexpr int warmUpFrames = 10;
// Enough distinct frames without the full ring's set-up time.
constexpr std::size_t ringBytes = 64u << 20;

// Dividing as double keeps rare allocations visible: 1 in 200 frames gives 0.005, not 0. `frames`
// must be above 0.
AllocationCheck::PerFrame perFrame(const CallAllocations& tally, int frames)
{
    const AllocationCounter::Counts& sum = tally.sum();
    return { double(sum.total) / frames, double(sum.program) / frames, double(sum.qt) / frames,
             double(sum.glDriver) / frames };
}

// Shows `frames` frames after the warm-up, each through `refresh` and one
// repaint, tallying the refresh call, the paint event and the whole repaint.
template <typename Refresh>
AllocationCheck::Path countLibraryPath(const QString& name, QSize size, int frames, const FrameArrival& arrival,
                                       Refresh refresh, CallAllocations* wholeRepaint = nullptr)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    auto* glWidget = qobject_cast<QOpenGLWidget*>(widget);
    WindowSetup::showAtSize(widget, size);
    CallAllocations refreshes;
    CallAllocations repaints;
    PaintEventAllocations paints;
    widget->installEventFilter(&paints);
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        const bool counted = index >= warmUpFrames;
        // Set before the repaint, because the paint event the filter watches arrives during it.
        paints.counting = counted;
        if (!counted) {
            refresh(widget, index);
            arrival.repaintGL(glWidget);
            continue;
        }
        refreshes.count([&] { refresh(widget, index); });
        repaints.count([&] { arrival.repaintGL(glWidget); });
    }
    paints.counting = false;
    // The widget goes before `paints` leaves scope, so the event filter outlives the widget it is
    // installed on.
    destroyOpenGLWidget(widget);
    if (wholeRepaint)
        *wholeRepaint = repaints;
    return { name, perFrame(refreshes, frames), perFrame(paints.allocations, frames) };
}

} // namespace

AllocationCheck AllocationCheck::run(QSize size, int frames, const FrameArrival& arrival)
{
    AllocationCheck check;
    check.hookSelfTest = countKnownAllocations();
    FrameRing ring(size, ringBytes);

    CallAllocations repaint;
    check.library.append(countLibraryPath(
        QStringLiteral("YUV 4:2:0"), size, frames, arrival,
        [&](QWidget* widget, int index) { refreshYUV420Image(widget, &ring.yuv(index)); }, &repaint));
    check.repaint = perFrame(repaint, frames);
    for (const PathNames::RgbaRefresh& format : PathNames::rgbaRefreshes) {
        // The result is dropped. Asking here keeps whatever the ring does at the first request for
        // a format away from the counted frames.
        ring.image(0, format.format);
        check.library.append(countLibraryPath(QString::fromLatin1(format.formatName), size, frames, arrival,
                                              [&](QWidget* widget, int index) {
                                                  // Shallow: the exported function takes a non-const reference.
                                                  QImage image = ring.image(index, format.format);
                                                  refreshRGBAImage(widget, image);
                                              }));
    }

    ReferenceYuvWidget reference(size, ReferenceYuvWidget::Mipmaps::CpuNeeded);
    WindowSetup::showAtSize(&reference, size);
    CallAllocations upload;
    // Only the upload is counted; the repaint after it shows the frame but adds nothing to the
    // tally.
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        if (index < warmUpFrames)
            reference.upload(ring.yuv(index));
        else
            upload.count([&] { reference.upload(ring.yuv(index)); });
        arrival.repaintGL(&reference);
    }
    // Lets pending events be handled while the reference widget still exists.
    QCoreApplication::processEvents();

    check.referenceUpload = perFrame(upload, frames);
    return check;
}
