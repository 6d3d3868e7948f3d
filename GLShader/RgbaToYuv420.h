#pragma once

#include <OpenGLWidget/Image_YUV420P.h>

class QImage;

// Converts `image` (any format, straight components, alpha ignored) into
// 8-bit BT.601 limited-range YUV 4:2:0: Y for every pixel, U and V from the
// top-left pixel of each 2 x 2 block. Values are truncated, not rounded.
// A null image gives an empty 0 x 0 record. Returns false, with an error
// record and `yuvData` emptied, when the planes would not fit in a QByteArray.
bool convertRgbaToYuv420(const QImage& image, Image_YUV420P& yuvData);
