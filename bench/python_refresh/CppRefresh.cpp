// The C++ side of the Python refresh benchmark, loaded into the Python
// process through ctypes: refreshYUV420Image called from C++ on the widget
// the Python side made, with the frame's planes in QByteArrays of their own
// as a C++ host fills them. Only the call is timed, as for the Python calls
// it is interleaved with (refresh_yuv420.py).
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QElapsedTimer>

namespace {

// (x + y) & 255 in Y, x & 255 in U, y & 255 in V: what refresh_yuv420.py makes.
QByteArray gradientPlane(int width, int height, int (*sample)(int x, int y))
{
    QByteArray plane(width * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[y * width + x] = char(sample(x, y) & 255);
    return plane;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) Image_YUV420P* cppRefreshFrameCreate(int width, int height)
{
    auto* frame = new Image_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->yData = gradientPlane(width, height, [](int x, int y) { return x + y; });
    frame->uData = gradientPlane(width / 2, height / 2, [](int x, int) { return x; });
    frame->vData = gradientPlane(width / 2, height / 2, [](int, int y) { return y; });
    return frame;
}

__attribute__((visibility("default"))) void cppRefreshFrameDestroy(Image_YUV420P* frame)
{
    delete frame;
}

// The nanoseconds one refreshYUV420Image call of `frame` into `widget` takes.
__attribute__((visibility("default"))) long long cppRefreshNanoseconds(QWidget* widget, Image_YUV420P* frame)
{
    QElapsedTimer clock;
    clock.start();
    refreshYUV420Image(widget, frame);
    return clock.nsecsElapsed();
}

} // extern "C"
