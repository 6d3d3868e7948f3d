// frame_hashes: one SHA-256 of the widget's framebuffer per kind of frame,
// shown through the exported functions alone, at the widget's own size and
// magnified. Built on two versions of the library, equal lines mean the
// pictures are byte-identical.
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fixed noise: every byte value, alpha included, turns up.
class Noise
{
public:
    // An xorshift state of 0 would stay 0 for ever. The odd multiplier spreads small seeds over
    // all 32 bits, and the seeds used here, counting up from 1, never lead to 0.
    explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    uchar next()
    {
        // The shifts 13, 17 and 5 make this a xorshift generator that passes through every 32-bit
        // value but 0. Any change to them or to the byte taken changes every hash.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return uchar(m_state >> 24);
    }

private:
    std::uint32_t m_state;
};

// Rows of `stride` bytes in memory the image does not own, as a decoder
// hands them over; the caller keeps `memory` alive.
QImage noiseImage(QSize size, QImage::Format format, int stride, std::vector<uchar>& memory, std::uint32_t seed)
{
    // The padding at the end of each row is filled with noise too, so code that took it for pixels
    // would change the picture and its hash.
    memory.assign(size_t(stride) * size.height(), 0);
    Noise noise(seed);
    for (uchar& byte : memory)
        byte = noise.next();
    return QImage(memory.data(), size.width(), size.height(), stride, format);
}

// One generator runs on through Y, U and V, so the order of the three plane() calls is part of the
// picture. Odd sizes round down: 333x199 gives 66267 bytes of Y and 166 x 99 = 16434 for each
// chroma plane.
Image_YUV420P noiseFrame(QSize size, std::uint32_t seed)
{
    Noise noise(seed);
    const auto plane = [&](int bytes) {
        QByteArray data(bytes, Qt::Uninitialized);
        for (char& byte : data)
            byte = char(noise.next());
        return data;
    };
    Image_YUV420P frame;
    frame.width = size.width();
    frame.height = size.height();
    frame.yData = plane(size.width() * size.height());
    frame.uData = plane((size.width() / 2) * (size.height() / 2));
    frame.vData = plane((size.width() / 2) * (size.height() / 2));
    return frame;
}

// The cast is unchecked, so the widget must really be a QOpenGLWidget. grabFramebuffer() renders
// before it reads back, so a frame just handed over is drawn without a turn of the event loop.
QByteArray framebufferHash(QWidget* widget)
{
    const QImage shown = static_cast<QOpenGLWidget*>(widget)->grabFramebuffer();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(shown.constScanLine(y));
        // fromRawData() copies nothing and is used up while `shown` is alive. Only the pixels of
        // the row are hashed, at 4 bytes each, not what may follow them in memory.
        hash.addData(QByteArray::fromRawData(row, shown.width() * 4));
    }
    // 16 hex digits are the first 8 bytes of the digest, enough to compare lines.
    return hash.result().toHex().left(16);
}

struct Format
{
    QImage::Format format;
    const char* name;
};

} // namespace

int main(int argc, char* argv[])
{
    QSurfaceFormat surface;
    surface.setVersion(3, 3);
    surface.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(surface);
    QApplication app(argc, argv);

    // Each picture takes the next seed, so adding or moving an entry changes the hashes of all
    // pictures after it.
    const Format formats[] = {
        { QImage::Format_RGBA8888, "RGBA8888" },
        { QImage::Format_RGB32, "RGB32" },
        { QImage::Format_ARGB32, "ARGB32" },
        { QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied" },
        { QImage::Format_RGBA8888_Premultiplied, "RGBA8888_Premultiplied" },
        { QImage::Format_RGB888, "RGB888" },
    };
    // The second size is odd both ways, which brings in rounded chroma planes and RGB888 rows that
    // are no multiple of 4 bytes.
    const QSize sizes[] = { { 1920, 1080 }, { 333, 199 } };
    // Runs on through both parts of the program, 30 pictures in all, so that no two share their
    // noise.
    std::uint32_t seed = 1;
    for (QSize size : sizes) {
        QWidget* widget = createOpenGLWidget(nullptr);
        widget->resize(size);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            return 1;
        const auto print = [&](const QString& what) {
            std::printf("%4dx%-4d %-40s %s\n", size.width(), size.height(), qPrintable(what),
                        framebufferHash(widget).constData());
        };
        Image_YUV420P frame = noiseFrame(size, seed++);
        refreshYUV420Image(widget, &frame);
        print(QStringLiteral("YUV 4:2:0"));
        for (const Format& format : formats) {
            // The 1x1 image is there only for its depth. RGB888 at width 333 has 999 bytes a row,
            // so the paddings are 1 and 13 and the rows 1000 and 1012 bytes; a 4-byte format has
            // 1332 and gets 0 and 12.
            const int rowBytes = (QImage(1, 1, format.format).depth() / 8) * size.width();
            // Qt's own row length, and rows padded by 12 bytes.
            for (int padding : { (4 - rowBytes % 4) % 4, 12 + (4 - rowBytes % 4) % 4 }) {
                // Declared before the image that points into it and alive until the hash is
                // printed, so the pixels stay valid through refresh and drawing.
                std::vector<uchar> memory;
                QImage image = noiseImage(size, format.format, rowBytes + padding, memory, seed++);
                refreshRGBAImage(widget, image);
                print(QStringLiteral("%1, rows of %2 bytes").arg(QLatin1String(format.name)).arg(rowBytes + padding));
            }
        }
        destroyOpenGLWidget(widget);
    }

    // Magnified: frames smaller than the widget, on both paths.
    const QSize widgetSize(1280, 720);
    QWidget* widget = createOpenGLWidget(nullptr);
    widget->resize(widgetSize);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        return 1;
    // The first size is magnified nearly four times, the second by only two pixels each way, where
    // a small shift in sampling would show.
    for (QSize size : { QSize(333, 199), QSize(1278, 718) }) {
        const auto print = [&](const char* what) {
            std::printf("%4dx%-4d in %dx%d, %-26s %s\n", size.width(), size.height(), widgetSize.width(),
                        widgetSize.height(), what, framebufferHash(widget).constData());
        };
        Image_YUV420P frame = noiseFrame(size, seed++);
        refreshYUV420Image(widget, &frame);
        print("YUV 4:2:0");
        std::vector<uchar> memory;
        QImage image = noiseImage(size, QImage::Format_RGBA8888, size.width() * 4, memory, seed++);
        refreshRGBAImage(widget, image);
        print("RGBA8888");
    }
    destroyOpenGLWidget(widget);
    return 0;
}
