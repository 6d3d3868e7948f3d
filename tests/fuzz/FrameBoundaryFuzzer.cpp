// Drives one shown widget through the library's frame boundary with
// operations decoded from the fuzz input: YUV frames of any header (sizes of
// 0, negative, odd, 1, beyond the texture limit, whose products overflow an
// int) over planes shorter, equal to or longer than the layout, of FFmpeg's
// rounded-up chroma size, or none;
// RGBA images of every QImage format, null, and with padded rows over
// foreign memory; the YUV path fed from images; null and foreign widgets.
// Allocations are capped, so a huge size only ever comes with short planes.
//
// Besides what the sanitizers catch, a GL error record (a call the library
// let through with bad arguments) or a lost host context aborts the run.

#include "CoreProfileFormat.h"
#include "GLWidget/PlayerGLWidget.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>
#include <QVector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int maxBytesPerBuffer = 1 << 20;
constexpr int maxPixelsForCpuConversion = 64 * 64;
constexpr int maxOperations = 24;

// Reads the input front to back; past its end every read gives 0.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int32_t int32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return int32_t(value);
    }
    int below(int bound) { return bound > 0 ? byte() % bound : 0; }
    bool done() const { return m_pos >= m_size; }
    // Up to `count` input bytes copied into `out`, the rest left as they were.
    void fill(char* out, int count)
    {
        const size_t take = std::min(size_t(count), m_size - std::min(m_pos, m_size));
        if (take)
            std::memcpy(out, m_data + m_pos, take);
        m_pos += take;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Fails the run on records that must never appear, whatever the input.
class WatchingSink : public spdlog::sinks::base_sink<std::mutex>
{
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        const std::string text(msg.payload.data(), msg.payload.size());
        if (text.rfind("OpenGL error in", 0) == 0) {
            std::fprintf(stderr, "GL error record: %s\n", text.c_str());
            std::abort();
        }
    }
    void flush_() override {}
};

struct World
{
    QApplication* app = nullptr;
    QOffscreenSurface* hostSurface = nullptr;
    QOpenGLContext* host = nullptr;
    QWidget* window = nullptr;
    PlayerGLWidget* widget = nullptr;
    QWidget* foreignPlain = nullptr;
    QOpenGLWidget* foreignGL = nullptr;
    int maxTextureSize = 0;
};

World world;

void requireHostContext(const char* after)
{
    if (QOpenGLContext::currentContext() != world.host) {
        std::fprintf(stderr, "the host's context is no longer current after %s\n", after);
        std::abort();
    }
}

int dimension(ByteReader& in)
{
    const int max = world.maxTextureSize;
    const int table[] = { 0, -1, INT_MIN, 1, 2, 3, 5, 16, max, max + 1, 46341, 65536, 1 << 30, INT_MAX };
    const int pick = in.below(int(sizeof(table) / sizeof(table[0])) + 2);
    if (pick < int(sizeof(table) / sizeof(table[0])))
        return table[pick];
    return 1 + in.below(64); // small, odd or even
}

// A plane of `needed` bytes per the layout, made shorter, exact or longer, or
// empty; or exactly `alternative` bytes (FFmpeg's rounded-up chroma size).
QByteArray plane(ByteReader& in, qint64 needed, qint64 alternative)
{
    qint64 length = 0;
    switch (in.below(5)) {
    case 0:
        length = 0;
        break;
    case 1:
        length = needed - 1 - in.below(4);
        break;
    case 2:
        length = needed;
        break;
    case 3:
        length = alternative;
        break;
    default:
        length = needed + 1 + in.below(16);
        break;
    }
    length = std::max<qint64>(0, std::min<qint64>(length, maxBytesPerBuffer));
    QByteArray bytes(int(length), char(in.byte()));
    in.fill(bytes.data(), std::min(int(length), 64));
    return bytes;
}

void pushYuv(ByteReader& in)
{
    Image_YUV420P frame;
    frame.width = dimension(in);
    frame.height = dimension(in);
    const qint64 w = std::max(frame.width, 0);
    const qint64 h = std::max(frame.height, 0);
    const qint64 chroma = (w / 2) * (h / 2);
    const qint64 roundedUpChroma = ((w + 1) / 2) * ((h + 1) / 2);
    frame.yData = plane(in, w * h, w * h);
    frame.uData = plane(in, chroma, roundedUpChroma);
    frame.vData = plane(in, chroma, roundedUpChroma);
    world.host->makeCurrent(world.hostSurface);
    refreshYUV420Image(world.widget, in.below(8) == 0 ? nullptr : &frame);
    requireHostContext("refreshYUV420Image");
}

// Owns the foreign memory a padded image is built over.
struct ImageSource
{
    std::vector<uchar> memory;
    QImage image;
};

void makeImage(ByteReader& in, int maxPixels, ImageSource& source)
{
    const auto format = QImage::Format(in.below(QImage::NImageFormats));
    int width = in.below(4) == 0 ? dimension(in) : in.below(33);
    int height = in.below(4) == 0 ? dimension(in) : in.below(33);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (format == QImage::Format_Invalid || width == 0 || height == 0) {
        source.image = QImage();
        return;
    }
    // Keep the very wide or tall ones thin, so they stay cheap.
    if (qint64(width) * height > maxPixels) {
        if (width > height)
            height = std::max(1, maxPixels / width);
        else
            width = std::max(1, maxPixels / height);
    }
    if (qint64(width) * height > maxPixels) {
        source.image = QImage();
        return;
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 minimalStride = (qint64(width) * depth + 7) / 8;
    if (in.below(2)) {
        const qint64 stride = minimalStride + in.below(9);
        if (stride * height > maxBytesPerBuffer || stride > INT_MAX) {
            source.image = QImage();
            return;
        }
        source.memory.assign(size_t(stride * height), uchar(in.byte()));
        in.fill(reinterpret_cast<char*>(source.memory.data()), int(std::min<qint64>(stride * height, 256)));
        source.image = QImage(source.memory.data(), width, height, int(stride), format);
    } else {
        source.image = QImage(width, height, format);
        if (!source.image.isNull()) {
            source.image.fill(uint(in.int32()));
            in.fill(reinterpret_cast<char*>(source.image.bits()), int(std::min<qint64>(source.image.sizeInBytes(), 256)));
        }
    }
    if (source.image.format() == QImage::Format_Indexed8 || depth == 1) {
        QVector<QRgb> table(in.below(257));
        for (QRgb& entry : table)
            entry = QRgb(in.int32());
        source.image.setColorTable(table);
    }
}

void pushRgba(ByteReader& in)
{
    ImageSource source;
    makeImage(in, maxBytesPerBuffer / 8, source);
    world.host->makeCurrent(world.hostSurface);
    refreshRGBAImage(world.widget, source.image);
    requireHostContext("refreshRGBAImage");
}

void pushRgbaThroughYuv(ByteReader& in)
{
    ImageSource source;
    makeImage(in, maxPixelsForCpuConversion, source);
    world.host->makeCurrent(world.hostSurface);
    world.widget->testShowYUV420Image(source.image);
    requireHostContext("testShowYUV420Image");
}

void callWithBadWidget(ByteReader& in)
{
    QWidget* const widgets[] = { nullptr, world.foreignPlain, world.foreignGL };
    QWidget* widget = widgets[in.below(3)];
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    Image_YUV420P frame;
    frame.width = frame.height = 2;
    frame.yData = QByteArray(4, char(100));
    frame.uData = frame.vData = QByteArray(1, char(128));
    world.host->makeCurrent(world.hostSurface);
    switch (in.below(3)) {
    case 0:
        refreshRGBAImage(widget, image);
        break;
    case 1:
        refreshYUV420Image(widget, in.below(2) ? &frame : nullptr);
        break;
    default:
        destroyOpenGLWidget(widget);
        break;
    }
    requireHostContext("a call with a null or foreign widget");
}

void paint()
{
    // Draws with whatever the last accepted frame left in the renderers.
    world.widget->grabFramebuffer();
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    useCoreProfileByDefault();
    world.app = new QApplication(*argc, *argv);
    // Qt's own warnings about odd inputs (colour indices out of range) would
    // flood the output at fuzzing speed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("fuzz", std::make_shared<WatchingSink>()));

    world.hostSurface = new QOffscreenSurface;
    world.hostSurface->create();
    world.host = new QOpenGLContext;
    world.host->create();

    world.window = new QWidget;
    world.window->resize(64, 48);
    world.widget = new PlayerGLWidget(world.window);
    world.widget->resize(64, 48);
    world.foreignPlain = new QWidget;
    world.foreignGL = new QOpenGLWidget;
    world.window->show();
    if (!QTest::qWaitForWindowExposed(world.window)) {
        std::fprintf(stderr, "the widget's window was never exposed\n");
        std::abort();
    }
    QCoreApplication::processEvents();
    world.widget->makeCurrent();
    world.widget->context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &world.maxTextureSize);
    world.widget->doneCurrent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    for (int op = 0; op < maxOperations && !in.done(); ++op) {
        switch (in.below(6)) {
        case 0:
        case 1:
            pushYuv(in);
            break;
        case 2:
            pushRgba(in);
            break;
        case 3:
            pushRgbaThroughYuv(in);
            break;
        case 4:
            callWithBadWidget(in);
            break;
        default:
            paint();
            break;
        }
    }
    return 0;
}
