#pragma once

#include "ConvertedFrame.h"
#include "PlayerOptions.h"
#include "Scaler.h"

#include <QByteArray>
#include <QString>

// Turns decoded pictures of any pixel format and row padding into what the
// widget takes, on the path asked for.
// Called from one thread at a time. Never touches GUI objects.
class FrameConverter
{
public:
    // False when the picture cannot be converted; errorString() says why.
    bool convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out);
    QString errorString() const { return m_error; }

private:
    bool toYuv420(const AVFrame& frame, ConvertedFrame& out);
    bool toRgba(const AVFrame& frame, ConvertedFrame& out);

    Scaler m_yuvScaler;
    Scaler m_rgbaScaler;
    Image_YUV420P m_yuv;
    QByteArray m_rgba;
    QString m_error;
};
