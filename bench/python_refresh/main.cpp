// Time spent in refreshYUV420Image for one 1920x1080 frame, called from C++:
// the baseline of refresh_yuv420.py, which pushes the same frame from numpy
// through the Python package. Each call is followed by a repaint, as in
// playback; only the call is timed. The planes are timed twice: in
// QByteArrays of their own, as a C++ host fills them, and as the same bytes
// copied into memory of their own (QByteArray::fromRawData), which uploads
// faster here for a reason not pinned down (not alignment: 8-byte aligned
// memory of this kind is as fast as 64-byte aligned).
//
//   refresh_yuv420_cpp [CALLS]      prints "qbytearray_median_us=T aligned_median_us=T"
#include "ClearingWidget.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

// (x + y) & 255 in Y, x & 255 in U, y & 255 in V: what refresh_yuv420.py makes.
QByteArray gradientPlane(int width, int height, int (*sample)(int x, int y))
{
    QByteArray plane(width * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[y * width + x] = char(sample(x, y) & 255);
    return plane;
}

// The same bytes in memory owned by `storage`, 64-byte aligned.
QByteArray alignedCopy(const QByteArray& plane, std::vector<std::unique_ptr<char[], void (*)(void*)>>& storage)
{
    const size_t rounded = (size_t(plane.size()) + 63) / 64 * 64;
    storage.emplace_back(static_cast<char*>(std::aligned_alloc(64, rounded)), std::free);
    std::memcpy(storage.back().get(), plane.constData(), size_t(plane.size()));
    return QByteArray::fromRawData(storage.back().get(), plane.size());
}

double medianCallMicroseconds(QApplication& app, QWidget* widget, Image_YUV420P& frame, int calls)
{
    std::vector<qint64> nanoseconds;
    QElapsedTimer clock;
    for (int call = 0; call < calls + 10; ++call) {
        clock.start();
        refreshYUV420Image(widget, &frame);
        const qint64 elapsed = clock.nsecsElapsed();
        if (call >= 10)  // the first ones allocate the textures
            nanoseconds.push_back(elapsed);
        app.processEvents();
    }
    std::nth_element(nanoseconds.begin(), nanoseconds.begin() + nanoseconds.size() / 2, nanoseconds.end());
    return double(nanoseconds[nanoseconds.size() / 2]) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    requestCoreProfile33();
    QApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 300;

    QWidget* widget = createOpenGLWidget(nullptr);
    widget->resize(frameWidth, frameHeight);
    widget->show();
    while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
        app.processEvents(QEventLoop::WaitForMoreEvents, 10);
    app.processEvents();

    Image_YUV420P frame;
    frame.width = frameWidth;
    frame.height = frameHeight;
    frame.yData = gradientPlane(frameWidth, frameHeight, [](int x, int y) { return x + y; });
    frame.uData = gradientPlane(frameWidth / 2, frameHeight / 2, [](int x, int) { return x; });
    frame.vData = gradientPlane(frameWidth / 2, frameHeight / 2, [](int, int y) { return y; });

    const double ownPlanes = medianCallMicroseconds(app, widget, frame, calls);
    std::vector<std::unique_ptr<char[], void (*)(void*)>> storage;
    frame.yData = alignedCopy(frame.yData, storage);
    frame.uData = alignedCopy(frame.uData, storage);
    frame.vData = alignedCopy(frame.vData, storage);
    const double alignedPlanes = medianCallMicroseconds(app, widget, frame, calls);
    std::printf("qbytearray_median_us=%.1f aligned_median_us=%.1f\n", ownPlanes, alignedPlanes);
    destroyOpenGLWidget(widget);
    return 0;
}
