// A long, steady stream into one shown widget: 10,000 small YUV frames and
// 1,000 RGBA frames, both of changing sizes, each followed by a repaint.
// Samples the heap in use (glibc's mallinfo2) and the resident set every 500
// frames and fails when either keeps growing after the warm-up. Run by
// scripts/run-long.sh; not part of the test suite.

#include "CoreProfileFormat.h"
#include "StressSupport.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <spdlog/spdlog.h>

namespace {

constexpr int yuvFrames = 10000;
constexpr int rgbaEvery = 10; // one RGBA frame after every ten YUV frames
constexpr int sampleEvery = 500;
constexpr int warmUpFrames = 1000;

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char* argv[])
{
    useCoreProfileByDefault();
    QApplication app(argc, argv);
    // Refused frames would show here; a steady stream has none.
    spdlog::set_level(spdlog::level::warn);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* widget = createOpenGLWidget(&window);
    layout->addWidget(widget);
    window.resize(160, 120);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !waitUntilInitialised(widget)) {
        std::fprintf(stderr, "the widget never got a context\n");
        return 2;
    }

    std::size_t heapAfterWarmUp = 0;
    std::size_t rssAfterWarmUp = 0;
    std::size_t heapPeak = 0;
    std::size_t rssPeak = 0;
    int rgbaFrames = 0;
    std::printf("%8s %8s %12s %12s\n", "yuv", "rgba", "heap KiB", "rss KiB");
    for (int frame = 1; frame <= yuvFrames; ++frame) {
        // A new size every 50 frames, so storage is rebuilt now and then.
        Image_YUV420P yuv = yuvFrame(cycledSize(frame / 50, QSize(32, 24)), char(frame));
        refreshYUV420Image(widget, &yuv);
        if (frame % rgbaEvery == 0) {
            QImage rgba = cycledImage(rgbaFrames++, QColor::fromHsv(frame % 360, 200, 200));
            refreshRGBAImage(widget, rgba);
        }
        QCoreApplication::processEvents();

        if (frame % sampleEvery == 0) {
            const std::size_t heap = heapInUse();
            const std::size_t rss = residentBytes();
            std::printf("%8d %8d %12zu %12zu\n", frame, rgbaFrames, heap / 1024, rss / 1024);
            if (frame == warmUpFrames) {
                heapAfterWarmUp = heap;
                rssAfterWarmUp = rss;
            } else if (frame > warmUpFrames) {
                heapPeak = std::max(heapPeak, heap);
                rssPeak = std::max(rssPeak, rss);
            }
        }
    }
    destroyOpenGLWidget(widget);

    const long long heapGrowth = (long long)heapPeak - (long long)heapAfterWarmUp;
    const long long rssGrowth = (long long)rssPeak - (long long)rssAfterWarmUp;
    const int framesAfterWarmUp = yuvFrames - warmUpFrames + (yuvFrames - warmUpFrames) / rgbaEvery;
    std::printf("frames: %d YUV + %d RGBA; after warm-up: heap peak growth %lld bytes (%.2f bytes/frame), "
                "RSS peak growth %lld KiB\n",
                yuvFrames, rgbaFrames, heapGrowth, double(heapGrowth) / framesAfterWarmUp, rssGrowth / 1024);
    // A leak of even a few bytes per frame would cross these over 9,900 frames.
    const bool flat = heapGrowth < 256 * 1024 && rssGrowth < 8 * 1024 * 1024;
    std::printf("%s\n", flat ? "memory profile flat" : "memory keeps growing");
    return flat ? 0 : 1;
}
