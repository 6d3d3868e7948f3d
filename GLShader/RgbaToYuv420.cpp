#include "RgbaToYuv420.h"

#include "Logging.h"

#include <QColor>
#include <QImage>

#include <limits>

bool convertRgbaToYuv420(const QImage& image, Image_YUV420P& yuvData)
{
    const int width = image.width();
    const int height = image.height();
    const qint64 ySize = qint64(width) * height;
    if (ySize > std::numeric_limits<int>::max() / 2) {
        OGW_ERROR("Image of {}x{} is too large to convert to YUV420", width, height);
        yuvData.clear();
        return false;
    }
    yuvData.width = width;
    yuvData.height = height;
    yuvData.yData.resize(int(ySize));
    yuvData.uData.resize(int(ySize / 4));
    yuvData.vData.resize(int(ySize / 4));

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor color = image.pixelColor(x, y);
            const int r = color.red();
            const int g = color.green();
            const int b = color.blue();
            yuvData.yData[y * width + x] = char(int(0.257 * r + 0.504 * g + 0.098 * b + 16.0));
            if (x % 2 == 0 && y % 2 == 0) {
                const int uvIndex = (y / 2) * (width / 2) + (x / 2);
                yuvData.uData[uvIndex] = char(int(-0.148 * r - 0.291 * g + 0.439 * b + 128.0));
                yuvData.vData[uvIndex] = char(int(0.439 * r - 0.368 * g - 0.071 * b + 128.0));
            }
        }
    }
    return true;
}
