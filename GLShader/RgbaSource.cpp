#include "RgbaSource.h"

#include "ByteArrayLimit.h"

#include <QtEndian>
#include <qopengl.h>

#include <array>
#include <limits>

namespace {

constexpr int bytesPerPixel = 4;

// The straight component QImage::convertToFormat(Format_RGBA8888) makes of
// every premultiplied component and alpha, read off that very conversion of
// one image holding them all, so that the bytes match it (saturation of
// components above their alpha and Qt's rounding included) on whatever
// code path this Qt and processor take.
class Unpremultiplied
{
public:
    static const Unpremultiplied& of(QImage::Format format)
    {
        static const Unpremultiplied argb32(QImage::Format_ARGB32_Premultiplied);
        static const Unpremultiplied rgba8888(QImage::Format_RGBA8888_Premultiplied);
        return format == QImage::Format_ARGB32_Premultiplied ? argb32 : rgba8888;
    }

    const uchar* forAlpha(int alpha) const { return m_straight[alpha].data(); }

private:
    explicit Unpremultiplied(QImage::Format format)
    {
        QImage probe(256, 256, format);
        for (int alpha = 0; alpha < 256; ++alpha) {
            uchar* line = probe.scanLine(alpha);
            for (int component = 0; component < 256; ++component) {
                uchar* pixel = line + bytesPerPixel * component;
                if (format == QImage::Format_ARGB32_Premultiplied) {
                    qToUnaligned(qRgba(component, component, component, alpha), pixel);
                } else {
                    pixel[0] = pixel[1] = pixel[2] = uchar(component);
                    pixel[3] = uchar(alpha);
                }
            }
        }
        const QImage straight = probe.convertToFormat(QImage::Format_RGBA8888);
        for (int alpha = 0; alpha < 256; ++alpha) {
            const uchar* line = straight.constScanLine(alpha);
            for (int component = 0; component < 256; ++component)
                m_straight[alpha][component] = line[bytesPerPixel * component];
        }
    }

    std::array<std::array<uchar, 256>, 256> m_straight;
};

// One native-endian 0xAARRGGBB word as the native word whose bytes in
// memory are R, G, B, A. Shifts and masks only, so that loops of it become
// vector code.
constexpr quint32 rgbaWord(QRgb pixel)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
#else
    return (pixel << 8) | (pixel >> 24);
#endif
}

// ARGB32_Premultiplied to RGBA8888. An opaque row, the common case, is
// straight already: it is reordered as ARGB32 in a vector loop that also
// finds whether any pixel was not opaque, and only then redone with the table.
void premultipliedArgb32Row(const uchar* source, uchar* target, int width)
{
    QRgb allPixels = 0xffffffffu;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = qFromUnaligned<QRgb>(source + bytesPerPixel * x);
        allPixels &= pixel;
        qToUnaligned(rgbaWord(pixel), target + bytesPerPixel * x);
    }
    if (qAlpha(allPixels) == 255)
        return;
    const Unpremultiplied& table = Unpremultiplied::of(QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = qFromUnaligned<QRgb>(source + bytesPerPixel * x);
        const int alpha = qAlpha(pixel);
        const uchar* row = table.forAlpha(alpha);
        uchar* out = target + bytesPerPixel * x;
        out[0] = row[qRed(pixel)];
        out[1] = row[qGreen(pixel)];
        out[2] = row[qBlue(pixel)];
        out[3] = uchar(alpha);
    }
}

// RGBA8888_Premultiplied to RGBA8888: bytes R, G, B, A on every platform.
void premultipliedRgba8888Row(const uchar* source, uchar* target, int width)
{
    const Unpremultiplied& table = Unpremultiplied::of(QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < width; ++x) {
        const uchar* in = source + bytesPerPixel * x;
        uchar* out = target + bytesPerPixel * x;
        const uchar* row = table.forAlpha(in[3]);
        out[0] = row[in[0]];
        out[1] = row[in[1]];
        out[2] = row[in[2]];
        out[3] = in[3];
    }
}

using RowConversion = void (*)(const uchar* source, uchar* target, int width);

RowConversion rowConversion(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32_Premultiplied:
        return premultipliedArgb32Row;
    case QImage::Format_RGBA8888_Premultiplied:
        return premultipliedRgba8888Row;
    default:
        return nullptr;
    }
}

} // namespace

bool RgbaSource::takes(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

RgbaSource::Pixels RgbaSource::pixels(const QImage& image)
{
    if (const RowConversion convertRow = rowConversion(image.format()))
        return converted(image, convertRow);

    // RGB32 and ARGB32 keep their own bytes; the sampler reorders them.
    const QImage::Format format = image.format();
    const QImage::Format bytes =
        format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ? format : QImage::Format_RGBA8888;
    // GL counts a row stride in whole pixels, as a GLint; a stride that is
    // not one is repacked, which a QImage over foreign memory is the only way
    // to get (Qt 6's 64-bit strides can also exceed a GLint).
    const bool strideInPixels = image.bytesPerLine() % bytesPerPixel == 0
        && image.bytesPerLine() / bytesPerPixel <= std::numeric_limits<GLint>::max();
    const QImage& packed = strideInPixels ? image : (m_repacked = image.copy());
    if (packed.isNull())
        return refused();
    return { packed.constBits(), int(packed.bytesPerLine() / bytesPerPixel), bytes };
}

template <typename RowConversion>
RgbaSource::Pixels RgbaSource::converted(const QImage& image, RowConversion convertRow)
{
    const int width = image.width();
    const qint64 rowBytes = qint64(width) * bytesPerPixel;
    const qint64 frameBytes = rowBytes * image.height();
    if (frameBytes > maxByteArrayBytes)
        return refused();
    // Same size, same buffer: resize neither frees nor allocates then.
    m_converted.resize(int(frameBytes));
    uchar* target = reinterpret_cast<uchar*>(m_converted.data());
    for (int y = 0; y < image.height(); ++y, target += rowBytes)
        convertRow(image.constScanLine(y), target, width);
    return { m_converted.constData(), width, QImage::Format_RGBA8888 };
}

RgbaSource::Pixels RgbaSource::refused()
{
    return { nullptr, 0, QImage::Format_Invalid };
}
