/*
 * Turns a converted picture clockwise by a quarter, half or three-quarter turn with libyuv. The
 * frame's path decides whether its three planes or its packed image is turned. Either way the
 * result is built in new buffers and put into the frame only after libyuv reports success, so a
 * failure returns false and leaves the frame as it was.
 */
#include "FrameRotation.h"

#include <libyuv/rotate.h>
#include <libyuv/rotate_argb.h>

namespace {

// Expects 90, 180 or 270: whatever is not 90 or 180 is turned by 270. Zero never gets here,
// because rotateClockwise returns first.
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

uint8_t* bytes(QByteArray& plane)
{
    return reinterpret_cast<uint8_t*>(plane.data());
}

bool rotateYuv(Image_YUV420P& picture, libyuv::RotationMode mode, bool swapsSides)
{
    const int width = picture.width;
    const int height = picture.height;
    // Rounded up, so an odd last column or row keeps its chroma: a 5x3 picture has 3x2 chroma
    // planes.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const int chromaSize = chromaWidth * chromaHeight;
    // The planes are read as tightly packed rows, so a shorter one would make libyuv read past its
    // end.
    if (picture.yData.size() < width * height || picture.uData.size() < chromaSize
        || picture.vData.size() < chromaSize)
        return false;
    const int turnedWidth = swapsSides ? height : width;
    const int turnedHeight = swapsSides ? width : height;
    const int turnedChromaWidth = (turnedWidth + 1) / 2;
    // A turn keeps the number of chroma samples, so chromaSize fits the new planes too: 5x3
    // becomes 3x5, and 3x2 chroma becomes 2x3.
    QByteArray y(turnedWidth * turnedHeight, Qt::Uninitialized);
    QByteArray u(chromaSize, Qt::Uninitialized);
    QByteArray v(chromaSize, Qt::Uninitialized);
    // Read through a const view: data() on a shared plane would copy it first.
    const Image_YUV420P& source = picture;
    const int result = libyuv::I420Rotate(bytes(source.yData), width, bytes(source.uData), chromaWidth,
                                          bytes(source.vData), chromaWidth, bytes(y), turnedWidth, bytes(u),
                                          turnedChromaWidth, bytes(v), turnedChromaWidth, width, height, mode);
    if (result != 0)
        return false;
    picture.width = turnedWidth;
    picture.height = turnedHeight;
    picture.yData = y;
    picture.uData = u;
    picture.vData = v;
    return true;
}

bool rotateRgba(QImage& image, libyuv::RotationMode mode, bool swapsSides)
{
    const int width = image.width();
    const int height = image.height();
    QImage turned(swapsSides ? height : width, swapsSides ? width : height, image.format());
    // Null when the image has no area or its memory could not be had.
    if (turned.isNull())
        return false;
    // The four bytes of a pixel move together, so libyuv's ARGB order does not matter here.
    const int result = libyuv::ARGBRotate(image.constBits(), int(image.bytesPerLine()), turned.bits(),
                                          int(turned.bytesPerLine()), width, height, mode);
    if (result != 0)
        return false;
    image = turned;
    return true;
}

} // namespace

bool rotateClockwise(ConvertedFrame& frame, int degrees)
{
    if (degrees == 0)
        return true;
    const libyuv::RotationMode mode = rotationMode(degrees);
    const bool swapsSides = degrees != 180;
    if (frame.path == PushPath::Yuv420)
        return rotateYuv(frame.yuv, mode, swapsSides);
    return rotateRgba(frame.rgba, mode, swapsSides);
}
