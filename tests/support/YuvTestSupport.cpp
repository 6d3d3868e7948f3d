/*
 * Makes YUV test data and computes the RGB colour expected for it.
 */
#include "YuvTestSupport.h"

#include <QtGlobal>

#include <cmath>

Image_YUV420P uniformFrame(int width, int height, uchar y, uchar u, uchar v)
{
    Image_YUV420P frame;
    frame.width = width;
    frame.height = height;
    frame.yData = QByteArray(width * height, char(y));
    frame.uData = QByteArray((width / 2) * (height / 2), char(u));
    frame.vData = QByteArray((width / 2) * (height / 2), char(v));
    return frame;
}

QByteArray patternPlane(int width, int height, int seed)
{
    QByteArray plane(width * height, Qt::Uninitialized);
    // Values run from 0 to 250 for a non-negative seed; with seed 0, one step right adds 7 and one
    // row down adds 31, wrapping at 251.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[y * width + x] = char((x * 7 + y * 31 + seed) % 251);
    return plane;
}

QColor shownColour(uchar y, uchar u, uchar v)
{
    const double fy = y / 255.0;
    const double fu = u / 255.0 - 0.5;
    const double fv = v / 255.0 - 0.5;
    auto to8 = [](double c) { return int(std::lround(qBound(0.0, c, 1.0) * 255.0)); };
    // For (128, 128, 255) red exceeds 1 and is clamped, giving (255, 37, 129).
    return QColor(to8(fy + 1.402 * fv), to8(fy - 0.344 * fu - 0.714 * fv), to8(fy + 1.772 * fu));
}
