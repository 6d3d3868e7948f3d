#pragma once

struct Image_YUV420P;
class QImage;

// What a host without a GPU YUV path runs on the CPU: full-range BT.601, the
// same colours the library's fragment program produces.
namespace YuvConversion {

// Into an image of the frame's size in QImage::Format_RGBA8888.
void toRgba8888(const Image_YUV420P& frame, QImage& image);
// Into an image of the frame's size in QImage::Format_RGB32.
void toRgb32(const Image_YUV420P& frame, QImage& image);

} // namespace YuvConversion
