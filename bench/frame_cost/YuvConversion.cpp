/*
 * Converts YUV 4:2:0 frames to 32-bit images on the CPU through libyuv; the two public functions
 * differ only in the byte order they ask for.
 */
#include "YuvConversion.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QImage>

#include <libyuv/convert_argb.h>

namespace YuvConversion {
namespace {

using J420Converter = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int,
                              int);

// Writes into the caller's image, which must already have the frame's size and four bytes per
// pixel. Chroma rows are taken as half the frame's width, without padding.
void convert(J420Converter converter, const Image_YUV420P& frame, QImage& image)
{
    const auto* y = reinterpret_cast<const uint8_t*>(frame.yData.constData());
    const auto* u = reinterpret_cast<const uint8_t*>(frame.uData.constData());
    const auto* v = reinterpret_cast<const uint8_t*>(frame.vData.constData());
    const int chromaStride = frame.width / 2;
    converter(y, frame.width, u, chromaStride, v, chromaStride, image.bits(), image.bytesPerLine(), frame.width,
              frame.height);
}

} // namespace

// libyuv names formats by the little-endian word: its ABGR is R, G, B, A in memory.
void toRgba8888(const Image_YUV420P& frame, QImage& image)
{
    convert(libyuv::J420ToABGR, frame, image);
}

void toRgb32(const Image_YUV420P& frame, QImage& image)
{
    // B, G, R, A in memory, as Format_RGB32 is laid out on little-endian machines.
    convert(libyuv::J420ToARGB, frame, image);
}

} // namespace YuvConversion
