#include "RgbaToYuv420.h"

#include "ByteArrayLimit.h"
#include "Logging.h"

#include <QColor>
#include <QImage>
#include <QRgba64>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// Straight (not premultiplied) 8-bit components of one pixel.
struct Rgb
{
    int r;
    int g;
    int b;
};

// Every weight times every 8-bit value, computed once. Each sum adds these
// very doubles in the order 0.257 * r + 0.504 * g + 0.098 * b + 16.0 would,
// so the truncated results are the same bytes as the per-pixel arithmetic.
class Bt601Products
{
public:
    static const Bt601Products& instance()
    {
        static const Bt601Products products;
        return products;
    }

    uchar y(Rgb c) const { return uchar(int(m_yR[c.r] + m_yG[c.g] + m_yB[c.b] + 16.0)); }
    uchar u(Rgb c) const { return uchar(int(m_uR[c.r] - m_uG[c.g] + m_uB[c.b] + 128.0)); }
    uchar v(Rgb c) const { return uchar(int(m_vR[c.r] - m_vG[c.g] - m_vB[c.b] + 128.0)); }

private:
    using Table = std::array<double, 256>;

    Bt601Products()
    {
        for (int i = 0; i < 256; ++i) {
            m_yR[i] = 0.257 * i;
            m_yG[i] = 0.504 * i;
            m_yB[i] = 0.098 * i;
            m_uR[i] = -0.148 * i;
            m_uG[i] = 0.291 * i;
            m_uB[i] = 0.439 * i;
            m_vR[i] = 0.439 * i;
            m_vG[i] = 0.368 * i;
            m_vB[i] = 0.071 * i;
        }
    }

    Table m_yR, m_yG, m_yB;
    Table m_uR, m_uG, m_uB;
    Table m_vR, m_vG, m_vB;
};

// The straight components QImage::pixelColor reports for premultiplied
// pixels, for every component and alpha: pixelColor widens to 16 bits,
// unpremultiplies there through QRgba64 and QColor rounds back to 8 bits as
// QRgba64 does. One table, filled by that very code, spares a division per
// pixel.
class Unpremultiplier
{
public:
    static const Unpremultiplier& instance()
    {
        static const Unpremultiplier unpremultiplier;
        return unpremultiplier;
    }

    Rgb straight(int r, int g, int b, int alpha) const
    {
        const uchar* row = m_straight[alpha].data();
        return {row[r], row[g], row[b]};
    }

private:
    Unpremultiplier()
    {
        for (int alpha = 0; alpha < 256; ++alpha) {
            for (int component = 0; component < 256; ++component) {
                const QRgb premultiplied = qRgba(component, component, component, alpha);
                m_straight[alpha][component] = QRgba64::fromArgb32(premultiplied).unpremultiplied().red8();
            }
        }
    }

    std::array<std::array<uchar, 256>, 256> m_straight;
};

// One scanline reader per pixel layout; each gives the straight components
// of pixel x of row y.

// ARGB32 and RGB32: one native-endian 0xAARRGGBB word per pixel. Rows of an
// image over foreign memory need not start on a word boundary, so words are
// read unaligned (a plain load where the processor allows it).
class Argb32Row
{
public:
    Argb32Row(const QImage& image, int y) : m_line(image.constScanLine(y)) {}
    QRgb word(int x) const { return qFromUnaligned<QRgb>(m_line + 4 * x); }
    Rgb at(int x) const
    {
        const QRgb pixel = word(x);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }

private:
    const uchar* m_line;
};

class PremultipliedArgb32Row
{
public:
    PremultipliedArgb32Row(const QImage& image, int y) : m_row(image, y) {}
    Rgb at(int x) const
    {
        const QRgb pixel = m_row.word(x);
        return Unpremultiplier::instance().straight(qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel));
    }

private:
    Argb32Row m_row;
};

// RGBA8888 and RGBX8888: bytes R, G, B, A in memory order on every platform.
class Rgba8888Row
{
public:
    Rgba8888Row(const QImage& image, int y) : m_line(image.constScanLine(y)) {}
    Rgb at(int x) const
    {
        const uchar* pixel = m_line + 4 * x;
        return {pixel[0], pixel[1], pixel[2]};
    }

private:
    const uchar* m_line;
};

class PremultipliedRgba8888Row
{
public:
    PremultipliedRgba8888Row(const QImage& image, int y) : m_line(image.constScanLine(y)) {}
    Rgb at(int x) const
    {
        const uchar* pixel = m_line + 4 * x;
        return Unpremultiplier::instance().straight(pixel[0], pixel[1], pixel[2], pixel[3]);
    }

private:
    const uchar* m_line;
};

class Rgb888Row
{
public:
    Rgb888Row(const QImage& image, int y) : m_line(image.constScanLine(y)) {}
    Rgb at(int x) const
    {
        const uchar* pixel = m_line + 3 * x;
        return {pixel[0], pixel[1], pixel[2]};
    }

private:
    const uchar* m_line;
};

// Every other format: QImage::pixelColor knows them all.
class PixelColorRow
{
public:
    PixelColorRow(const QImage& image, int y) : m_image(image), m_y(y) {}
    Rgb at(int x) const
    {
        const QColor color = m_image.pixelColor(x, m_y);
        return {color.red(), color.green(), color.blue()};
    }

private:
    const QImage& m_image;
    int m_y;
};

// With an odd width the chroma rows, (width + 1) / 2 samples long at a stride
// of width / 2, overlap by one sample, and the last one written can lie past
// (width / 2) * (height / 2).
qint64 chromaPlaneLength(int width, int height)
{
    const qint64 layoutLength = qint64(width / 2) * (height / 2);
    if (width == 0 || height == 0)
        return layoutLength;
    const qint64 lastIndex = qint64((height - 1) / 2) * (width / 2) + (width - 1) / 2;
    return std::max(layoutLength, lastIndex + 1);
}

uchar* planeBytes(QByteArray& plane)
{
    return reinterpret_cast<uchar*>(plane.data());
}

// Rows top to bottom, pixels left to right, chroma from the even pixels of the
// even rows; later chroma rows overwrite the overlap of earlier ones.
template <typename Row>
void convertRows(const QImage& image, Image_YUV420P& yuvData)
{
    const Bt601Products& bt601 = Bt601Products::instance();
    const int width = image.width();
    const int height = image.height();
    const int chromaStride = width / 2;
    uchar* yPlane = planeBytes(yuvData.yData);
    uchar* uPlane = planeBytes(yuvData.uData);
    uchar* vPlane = planeBytes(yuvData.vData);

    for (int y = 0; y < height; ++y) {
        const Row row(image, y);
        uchar* yLine = yPlane + qsizetype(y) * width;
        if (y % 2 != 0) {
            for (int x = 0; x < width; ++x)
                yLine[x] = bt601.y(row.at(x));
            continue;
        }
        uchar* uLine = uPlane + qsizetype(y / 2) * chromaStride;
        uchar* vLine = vPlane + qsizetype(y / 2) * chromaStride;
        for (int x = 0; x < width; ++x) {
            const Rgb colour = row.at(x);
            yLine[x] = bt601.y(colour);
            if (x % 2 == 0) {
                uLine[x / 2] = bt601.u(colour);
                vLine[x / 2] = bt601.v(colour);
            }
        }
    }
}

} // namespace

bool convertRgbaToYuv420(const QImage& image, Image_YUV420P& yuvData)
{
    const int width = image.width();
    const int height = image.height();
    const qint64 ySize = qint64(width) * height;
    if (ySize > maxByteArrayBytes) {
        OGW_ERROR("Image of {}x{} is too large to convert to YUV420", width, height);
        yuvData.clear();
        return false;
    }
    const qint64 uvLength = chromaPlaneLength(width, height);
    yuvData.width = width;
    yuvData.height = height;
    yuvData.yData.resize(int(ySize));
    yuvData.uData.resize(int(uvLength));
    yuvData.vData.resize(int(uvLength));

    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        convertRows<Argb32Row>(image, yuvData);
        break;
    case QImage::Format_ARGB32_Premultiplied:
        convertRows<PremultipliedArgb32Row>(image, yuvData);
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        convertRows<Rgba8888Row>(image, yuvData);
        break;
    case QImage::Format_RGBA8888_Premultiplied:
        convertRows<PremultipliedRgba8888Row>(image, yuvData);
        break;
    case QImage::Format_RGB888:
        convertRows<Rgb888Row>(image, yuvData);
        break;
    default:
        convertRows<PixelColorRow>(image, yuvData);
        break;
    }
    return true;
}
