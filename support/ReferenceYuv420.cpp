#include "ReferenceYuv420.h"

#include <QColor>
#include <QImage>

namespace {

// Qt 5's QByteArray::operator[] grew the array when written past its end; the
// conversion's odd-width chroma rows rely on that. Qt 6 no longer grows it,
// so the reference grows the plane itself, in both builds.
void writeGrowing(QByteArray& plane, int index, int value)
{
    if (index >= plane.size())
        plane.resize(index + 1);
    plane[index] = char(value);
}

} // namespace

ReferenceSamples referenceSamples(int r, int g, int b)
{
    return {int(0.257 * r + 0.504 * g + 0.098 * b + 16.0), int(-0.148 * r - 0.291 * g + 0.439 * b + 128.0),
            int(0.439 * r - 0.368 * g - 0.071 * b + 128.0)};
}

void referenceRgbaToYuv420(const QImage& image, Image_YUV420P& yuvData)
{
    const int width = image.width();
    const int height = image.height();
    yuvData.width = width;
    yuvData.height = height;
    const int ySize = width * height;
    yuvData.yData.resize(ySize);
    yuvData.uData.resize(ySize / 4);
    yuvData.vData.resize(ySize / 4);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor color = image.pixelColor(x, y);
            const ReferenceSamples samples = referenceSamples(color.red(), color.green(), color.blue());
            yuvData.yData[y * width + x] = char(samples.y);
            if (x % 2 == 0 && y % 2 == 0) {
                const int uvIndex = (y / 2) * (width / 2) + (x / 2);
                writeGrowing(yuvData.uData, uvIndex, samples.u);
                writeGrowing(yuvData.vData, uvIndex, samples.v);
            }
        }
    }
}
