/*
 * Plays video into a grid of library widgets in one window and measures how many frames reach the
 * screen and what CPU time that takes. A timer pushes a new frame to every widget at each tick,
 * and each widget's frameSwapped signal marks its frame as shown. Everything runs on one thread's
 * event loop, which runFor() keeps turning, first for a warm-up and then for the measured stretch.
 * The `counting` flag separates the two.
 */
#include "WallRun.h"

#include "FrameRing.h"
#include "LibraryApi.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QOpenGLWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// Adds up the CPU time of all threads in the process, so the load can exceed 1.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the event loop for `seconds`.
void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Sums times as well as counts, so the rates of a combined result are averages over all its runs.
WallRun::Result& WallRun::Result::operator+=(const Result& other)
{
    seconds += other.seconds;
    framesPushed += other.framesPushed;
    framesShown += other.framesShown;
    cpuSeconds += other.cpuSeconds;
    return *this;
}

WallRun::Result WallRun::run(const LibraryApi& api, FrameRing& ring, double seconds)
{
    constexpr int count = columns * rows;
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<QWidget*> widgets;
    // One flag per widget, set by a push and cleared by a swap. Two pushes before one swap
    // therefore count as one frame shown, and a swap without a new frame counts as none.
    std::vector<bool> pending(count, false);
    Result result;
    bool counting = false;
    for (int at = 0; at < count; ++at) {
        QWidget* widget = api.create(&window);
        // Fills row by row: widget 6 lands in row 1, column 2.
        grid->addWidget(widget, at / columns, at % columns);
        QObject::connect(static_cast<QOpenGLWidget*>(widget), &QOpenGLWidget::frameSwapped, widget, [&, at] {
            if (pending[at] && counting)
                ++result.framesShown;
            pending[at] = false;
        });
        widgets.push_back(widget);
    }
    // Gives each widget 480x270.
    window.setFixedSize(1920, 1080);
    window.move(0, 0);
    window.show();
    // With no window on screen the result stays all zero, and its rates are then 0 as well.
    if (!QTest::qWaitForWindowExposed(&window))
        return result;

    int tick = 0;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (int at = 0; at < count; ++at) {
            // Each widget its own frame, all of them new at every tick.
            api.refreshYuv(widgets[std::size_t(at)], &ring.yuv(tick * count + at));
            pending[std::size_t(at)] = true;
        }
        if (counting)
            result.framesPushed += count;
        ++tick;
    });
    // 1000 / 25 gives a tick every 40 ms, or 400 pushes a second over the 16 widgets.
    feeder.start(1000 / framesPerSecond);
    runFor(1.0);

    // Only frames pushed from now on count as shown.
    std::fill(pending.begin(), pending.end(), false);
    counting = true;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = processCpuSeconds();
    runFor(seconds);
    result.cpuSeconds = processCpuSeconds() - cpuStart;
    result.seconds = double(wall.nsecsElapsed()) * 1e-9;
    counting = false;
    feeder.stop();

    // Widgets go back through the API that created them, before `window` goes out of scope and
    // would delete its remaining children.
    for (QWidget* widget : widgets)
        api.destroy(widget);
    return result;
}
