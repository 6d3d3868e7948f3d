#include "RgbaSource.h"

#include <QtEndian>

#include <array>

namespace {

constexpr int bytesPerPixel = 4;

// 0xAARRGGBB words in memory order, on either byte order.
constexpr QOpenGLTexture::PixelType argbWordType =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QOpenGLTexture::UInt8 : QOpenGLTexture::UInt32_RGBA8_Rev;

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

// ARGB32_Premultiplied to ARGB32 words, kept in memory order; opaque pixels,
// the common case, go through unchanged.
void unpremultiplyArgb32Row(const uchar* source, uchar* target, int width, const Unpremultiplied& table)
{
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = qFromUnaligned<QRgb>(source + bytesPerPixel * x);
        const int alpha = qAlpha(pixel);
        QRgb straight = pixel;
        if (alpha != 255) {
            const uchar* row = table.forAlpha(alpha);
            straight = qRgba(row[qRed(pixel)], row[qGreen(pixel)], row[qBlue(pixel)], alpha);
        }
        qToUnaligned(straight, target + bytesPerPixel * x);
    }
}

// RGBA8888_Premultiplied to RGBA8888: bytes R, G, B, A on every platform.
void unpremultiplyRgba8888Row(const uchar* source, uchar* target, int width, const Unpremultiplied& table)
{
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
    const QImage::Format format = image.format();
    if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGBA8888_Premultiplied)
        return unpremultiplied(image);

    // GL counts a row stride in whole pixels; a stride that is not one is
    // repacked, which a QImage over foreign memory is the only way to get.
    const bool strideInPixels = image.bytesPerLine() % bytesPerPixel == 0;
    const QImage& packed = strideInPixels ? image : (m_repacked = image.copy());
    const int rowLength = int(packed.bytesPerLine() / bytesPerPixel);
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        return { packed.constBits(), rowLength, QOpenGLTexture::BGRA, argbWordType, format == QImage::Format_RGB32 };
    return { packed.constBits(), rowLength, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, false };
}

RgbaSource::Pixels RgbaSource::unpremultiplied(const QImage& image)
{
    const QImage::Format format = image.format();
    const int width = image.width();
    const qsizetype rowBytes = qsizetype(width) * bytesPerPixel;
    // Same size, same buffer: resize neither frees nor allocates then.
    m_straight.resize(int(rowBytes * image.height()));
    uchar* target = reinterpret_cast<uchar*>(m_straight.data());
    const Unpremultiplied& table = Unpremultiplied::of(format);
    const bool argb = format == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y, target += rowBytes) {
        if (argb)
            unpremultiplyArgb32Row(image.constScanLine(y), target, width, table);
        else
            unpremultiplyRgba8888Row(image.constScanLine(y), target, width, table);
    }
    if (argb)
        return { m_straight.constData(), width, QOpenGLTexture::BGRA, argbWordType, false };
    return { m_straight.constData(), width, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, false };
}
