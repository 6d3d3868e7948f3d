#include "AllocationCheck.h"

#include "AllocationCounter.h"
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

// Counts the widget's paint events alone: delivers each one itself, inside
// a tally, while counting is on.
class PaintEventTally : public QObject
{
public:
    explicit PaintEventTally(QWidget* widget) { widget->installEventFilter(this); }

    Tally tally;
    bool counting = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!counting || m_delivering || event->type() != QEvent::Paint)
            return false;
        m_delivering = true;
        tally.count([&] { watched->event(event); });
        m_delivering = false;
        return true;
    }

private:
    bool m_delivering = false;
};

// Shows `frames` frames after the warm-up, each through `refresh` and one
// repaint, tallying the refresh call, the paint event and the whole repaint.
template <typename Refresh>
AllocationCheck::Path countLibraryPath(const QString& name, QSize size, int frames, const FrameArrival& arrival,
                                       Refresh refresh, Tally* wholeRepaint = nullptr)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    auto* glWidget = qobject_cast<QOpenGLWidget*>(widget);
    WindowSetup::showAtSize(widget, size);
    Tally refreshes;
    Tally repaints;
    PaintEventTally paints(widget);
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        const bool counted = index >= warmUpFrames;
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
    destroyOpenGLWidget(widget);
    if (wholeRepaint)
        *wholeRepaint = repaints;
    return { name, refreshes.perFrame(frames), paints.tally.perFrame(frames) };
}

} // namespace

AllocationCheck AllocationCheck::run(QSize size, int frames, const FrameArrival& arrival)
{
    AllocationCheck check;
    check.hookSelfTest = countKnownAllocations();
    FrameRing ring(size, ringBytes);

    Tally repaint;
    check.library.append(countLibraryPath(
        QStringLiteral("YUV 4:2:0"), size, frames, arrival,
        [&](QWidget* widget, int index) { refreshYUV420Image(widget, &ring.yuv(index)); }, &repaint));
    check.repaint = repaint.perFrame(frames);
    for (const PathNames::RgbaRefresh& format : PathNames::rgbaRefreshes) {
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
    Tally upload;
    for (int index = 0; index < warmUpFrames + frames; ++index) {
        if (index < warmUpFrames)
            reference.upload(ring.yuv(index));
        else
            upload.count([&] { reference.upload(ring.yuv(index)); });
        arrival.repaintGL(&reference);
    }
    QCoreApplication::processEvents();

    check.referenceUpload = upload.perFrame(frames);
    return check;
}
