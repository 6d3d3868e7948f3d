#pragma once

#include <OpenGLWidget/Image_YUV420P.h>

class QImage;

// The conversion in its plainest form: every pixel read through
// QImage::pixelColor, every byte stored through QByteArray's growing index
// operator. Slow on purpose; tests and the benchmark hold the library's
// conversion to it byte for byte.
void referenceRgbaToYuv420(const QImage& image, Image_YUV420P& yuvData);

// The samples of one straight colour, as the reference computes them.
struct ReferenceSamples
{
    int y;
    int u;
    int v;
};
ReferenceSamples referenceSamples(int r, int g, int b);
