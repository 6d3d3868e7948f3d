/*
 * Turns a converted picture with libyuv, either as three tight planes or as one
 * four-byte-per-pixel image. Both forms write into a fresh target from the pool and replace the
 * caller's picture only once libyuv reports success, so a failed turn leaves the picture as it
 * was.
 */
#include "convert/FrameRotation.h"

#include "convert/PaddedLayout.h"
#include "convert/TightYuv420.h"

#include <libyuv/rotate.h>
#include <libyuv/rotate_argb.h>

namespace {

// Zero never gets here, as rotateClockwise returns before asking for a mode; 270 is the case the
// default stands for.
libyuv::RotationMode rotationMode(int degrees)
{
    switch (degrees) {
    case 90:
        return libyuv::kRotate90;
    case 180:
        return libyuv::kRotate180;
    default:
        return libyuv::kRotate270;
    }
}

const uint8_t* bytes(const QByteArray& plane)
{
    return reinterpret_cast<const uint8_t*>(plane.constData());
}

bool rotateYuv(Image_YUV420P& picture, libyuv::RotationMode mode, bool swapsSides, BufferPool& pool)
{
    const int width = picture.width;
    const int height = picture.height;
    const int chromaWidth = (width + 1) / 2;
    const int chromaSize = chromaWidth * ((height + 1) / 2);
    // libyuv gets bare pointers and would read past a plane that is too short. Chroma sides round
    // up: a 5x3 picture needs 15 luma bytes and 3 * 2 = 6 bytes in each chroma plane.
    if (picture.yData.size() < width * height || picture.uData.size() < chromaSize
        || picture.vData.size() < chromaSize)
        return false;
    // A quarter turn swaps the sides, so 1920x1080 needs a 1080x1920 target. libyuv is still given
    // the source's width and height below.
    TightYuv420 turned(pool, swapsSides ? QSize(height, width) : QSize(width, height));
    // Read through a const view: data() on a shared plane would copy it first.
    const Image_YUV420P& source = picture;
    const int result = libyuv::I420Rotate(bytes(source.yData), width, bytes(source.uData), chromaWidth,
                                          bytes(source.vData), chromaWidth, turned.planes[0], turned.widths[0],
                                          turned.planes[1], turned.widths[1], turned.planes[2], turned.widths[2],
                                          width, height, mode);
    if (result != 0)
        return false;
    picture = turned.frame;
    return true;
}

bool rotateRgba(QImage& image, libyuv::RotationMode mode, bool swapsSides, BufferPool& pool)
{
    const int width = image.width();
    const int height = image.height();
    const QSize turnedSize = swapsSides ? QSize(height, width) : QSize(width, height);
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_RGBA, turnedSize))
        return false;
    // The target takes the source's own format, so the bytes keep their meaning after the turn.
    // Its stride comes from the padded layout and can be larger than four bytes times the width.
    const BufferPool::Image turned = pool.takeImage(layout, turnedSize, image.format());
    // The four bytes of a pixel move together, so libyuv's ARGB order does not matter here.
    const int result = libyuv::ARGBRotate(image.constBits(), int(image.bytesPerLine()), turned.bits,
                                          int(turned.image.bytesPerLine()), width, height, mode);
    if (result != 0)
        return false;
    image = turned.image;
    return true;
}

} // namespace

bool rotateClockwise(ConvertedFrame& frame, int degrees, BufferPool& pool)
{
    if (degrees == 0)
        return true;
    const libyuv::RotationMode mode = rotationMode(degrees);
    // Only the half turn keeps width and height in place.
    const bool swapsSides = degrees != 180;
    if (frame.path == PushPath::Yuv420)
        return rotateYuv(frame.yuv, mode, swapsSides, pool);
    return rotateRgba(frame.rgba, mode, swapsSides, pool);
}
