/*
 * Converts a decoded picture into tight YUV 4:2:0 planes or an RGBA image, along the route
 * chooseRoute() picks. Limited and full range BT.601 planes are repacked row by row without
 * swscale; the other routes scale into padded lines first. Output memory comes from m_pool and
 * returns to use once no frame holds it. The pool, the scratch buffer and the error text are
 * shared between calls without a lock, so one converter serves one thread at a time.
 */
#include "FrameConverter.h"

#include "PaddedLayout.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Limited-range samples (Y 16..235, chroma 16..240 around 128) stretched to
// full range, rounded and clamped, for each 8-bit value.
struct RangeTables
{
    std::array<uint8_t, 256> luma;
    std::array<uint8_t, 256> chroma;

    RangeTables()
    {
        for (int value = 0; value < 256; ++value) {
            // 16 becomes 0, 126 becomes 128 and 235 becomes 255; a value outside the range, such
            // as 10, would give -7 and is clamped to 0.
            luma[size_t(value)] = uint8_t(std::clamp(int(std::lround((value - 16) * 255.0 / 219.0)), 0, 255));
            // Stretched around 128, which stays put. 240 gives 127.5, rounded to 128, so the sum
            // of 256 needs the clamp to 255 before the cast would wrap it to 0.
            chroma[size_t(value)] =
                uint8_t(std::clamp(128 + int(std::lround((value - 128) * 255.0 / 224.0)), 0, 255));
        }
    }
};

const RangeTables& rangeTables()
{
    // Built on first use and shared by all converters; initialisation of a local static is
    // thread-safe.
    static const RangeTables tables;
    return tables;
}

// Tight Y, U and V planes of `size` from pool buffers, FFmpeg's rounded-up
// chroma size for odd sizes, each row written by `writeRow(plane, source, target, width)`.
template <typename WriteRow>
Image_YUV420P packYuv420(BufferPool& pool, QSize size, const uint8_t* const planes[], const int lineSizes[],
                         WriteRow writeRow)
{
    Image_YUV420P yuv;
    yuv.width = size.width();
    yuv.height = size.height();
    // Rounded up so that the last odd column and row keep their chroma: a 5x3 picture has 3x2
    // chroma planes.
    const QSize chromaSize((size.width() + 1) / 2, (size.height() + 1) / 2);
    QByteArray* const targets[] = {&yuv.yData, &yuv.uData, &yuv.vData};
    for (int plane = 0; plane < 3; ++plane) {
        const QSize planeSize = plane == 0 ? size : chromaSize;
        // Rows are written through buffer.data, not through the byte array: that one is shared
        // with the pool, and non-const access would detach it into a copy.
        const BufferPool::Buffer buffer = pool.take(qsizetype(planeSize.width()) * planeSize.height());
        // Source rows are lineSizes apart, which may include padding or be negative for bottom-up
        // pictures; target rows follow each other without gaps.
        for (int row = 0; row < planeSize.height(); ++row)
            writeRow(plane, planes[plane] + qsizetype(row) * lineSizes[plane],
                     buffer.data + qsizetype(row) * planeSize.width(), planeSize.width());
        *targets[plane] = buffer.bytes;
    }
    return yuv;
}

void copyRow(int, const uint8_t* source, uint8_t* target, int width)
{
    std::memcpy(target, source, size_t(width));
}

void releaseBuffer(void* buffer)
{
    // QImage calls this when its last copy goes. Deleting the byte array drops that reference to
    // the pool's buffer, which makes the buffer reusable.
    delete static_cast<QByteArray*>(buffer);
}

} // namespace

bool FrameConverter::convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out)
{
    m_error.clear();
    // Let go of out's former buffers first, so that they can be reused at once
    // unless someone else still holds them.
    out = ConvertedFrame();
    // Set only when YUV was asked for explicitly, so Auto falls back to RGBA without a note.
    bool tooSmallForYuv = false;
    const ConversionRoute route = chooseRoute(frame, choice, &tooSmallForYuv);
    if (tooSmallForYuv)
        noteTooSmallForYuv(frame);

    bool converted = false;
    switch (route) {
    case ConversionRoute::YuvCopy:
    case ConversionRoute::YuvRange:
        converted = repackYuv420(frame, route, out);
        break;
    case ConversionRoute::YuvSwscale:
        converted = swscaleToYuv420(frame, out);
        break;
    case ConversionRoute::RgbaSwscale:
        converted = swscaleToRgba(frame, out);
        break;
    }
    // On failure the path and route of out stay as the reset above left them, and m_error holds
    // the reason.
    if (!converted)
        return false;
    out.path = pushPathOf(route);
    out.route = routeName(route);
    return true;
}

bool FrameConverter::repackYuv420(const AVFrame& frame, ConversionRoute route, ConvertedFrame& out)
{
    const QSize size(frame.width, frame.height);
    if (route == ConversionRoute::YuvCopy) {
        out.yuv = packYuv420(m_pool, size, frame.data, frame.linesize, copyRow);
        return true;
    }
    const RangeTables& tables = rangeTables();
    out.yuv = packYuv420(m_pool, size, frame.data, frame.linesize,
                         [&tables](int plane, const uint8_t* source, uint8_t* target, int width) {
                             // Luma and chroma need their own tables, as their limited ranges
                             // differ in width and in the point they are stretched from.
                             const std::array<uint8_t, 256>& table = plane == 0 ? tables.luma : tables.chroma;
                             for (int x = 0; x < width; ++x)
                                 target[x] = table[source[x]];
                         });
    return true;
}

bool FrameConverter::swscaleToYuv420(const AVFrame& frame, ConvertedFrame& out)
{
    const QSize size(frame.width, frame.height);
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_YUV420P, size))
        return fail(QStringLiteral("cannot lay out a %1x%2 YUV 4:2:0 picture").arg(size.width()).arg(size.height()));
    // The scratch only grows, so pictures of a steady size allocate it once.
    if (m_yuvScratch.size() < layout.bufferSize())
        m_yuvScratch.resize(layout.bufferSize());
    uint8_t* planes[4];
    layout.planesIn(reinterpret_cast<uchar*>(m_yuvScratch.data()), planes);
    if (!m_yuvScaler.scale(frame, size, AV_PIX_FMT_YUV420P, planes, layout.lineSizes()))
        return fail(QStringLiteral("cannot convert a picture to YUV 4:2:0"));
    // Image_YUV420P carries no line size, so the padding has to be removed by a second copy; left
    // in, it would shift each following row.
    out.yuv = packYuv420(m_pool, size, planes, layout.lineSizes(), copyRow);
    return true;
}

bool FrameConverter::swscaleToRgba(const AVFrame& frame, ConvertedFrame& out)
{
    const QSize size(frame.width, frame.height);
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_RGBA, size))
        return fail(QStringLiteral("cannot lay out a %1x%2 RGBA picture").arg(size.width()).arg(size.height()));
    // Scaled straight into a pool buffer, with no second copy as for YUV, because a QImage can
    // describe padded lines.
    const BufferPool::Buffer buffer = m_pool.take(layout.bufferSize());
    uint8_t* planes[4];
    layout.planesIn(buffer.data, planes);
    if (!m_rgbaScaler.scale(frame, size, AV_PIX_FMT_RGBA, planes, layout.lineSizes()))
        return fail(QStringLiteral("cannot convert a picture to RGBA"));
    // The image keeps the padded lines (the widget takes any bytesPerLine) and
    // holds the buffer until its last copy is gone.
    out.rgba = QImage(static_cast<const uchar*>(planes[0]), size.width(), size.height(), layout.lineSizes()[0], QImage::Format_RGBA8888,
                      releaseBuffer, new QByteArray(buffer.bytes));
    return true;
}

void FrameConverter::noteTooSmallForYuv(const AVFrame& frame)
{
    // Told once per converter, not for every picture of a tiny video.
    if (m_toldTooSmallForYuv)
        return;
    m_toldTooSmallForYuv = true;
    std::fprintf(stderr,
                 "openglwidget_player: the %dx%d frame is too small for YUV 4:2:0 (2x2 at least); "
                 "showing it through the RGBA path\n",
                 frame.width, frame.height);
}

bool FrameConverter::fail(const QString& message)
{
    m_error = message;
    return false;
}
