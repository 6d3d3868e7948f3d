#pragma once

#include "Scaler.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QByteArray>
#include <QImage>

// Turns decoded pictures of any pixel format and row padding into what the
// widget takes. The results live in buffers that are reused for every frame
// and stay valid until the next conversion.
class FrameConverter
{
public:
    // Packed Y, U and V planes, full-range BT.601. The size is rounded down to
    // even, since the widget's chroma planes cover whole 2x2 blocks.
    Image_YUV420P* toYuv420(const AVFrame& frame);
    // An RGBA8888 image over the converter's own buffer.
    QImage toRgba(const AVFrame& frame);

private:
    Scaler m_yuvScaler;
    Scaler m_rgbaScaler;
    Image_YUV420P m_yuv;
    QByteArray m_rgba;
};
