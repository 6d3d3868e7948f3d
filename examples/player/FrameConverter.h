#pragma once

#include "BufferPool.h"
#include "ConversionRoute.h"
#include "ConvertedFrame.h"
#include "PlayerOptions.h"
#include "Scaler.h"

#include <QByteArray>
#include <QString>

// Turns decoded pictures of any pixel format and row padding into what the
// widget takes, by the cheapest correct route for the path asked for. Frames
// it hands out own their buffers; it reuses a buffer only once no frame holds it.
// Called from one thread at a time. Never touches GUI objects.
class FrameConverter
{
public:
    // False when the picture cannot be converted; errorString() says why.
    bool convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out);
    QString errorString() const { return m_error; }

private:
    bool repackYuv420(const AVFrame& frame, ConversionRoute route, ConvertedFrame& out);
    bool swscaleToYuv420(const AVFrame& frame, ConvertedFrame& out);
    bool swscaleToRgba(const AVFrame& frame, ConvertedFrame& out);
    void noteTooSmallForYuv(const AVFrame& frame);
    bool fail(const QString& message);

    BufferPool m_pool;
    Scaler m_yuvScaler;
    Scaler m_rgbaScaler;
    QByteArray m_yuvScratch; // swscale's padded output before repacking; never handed out
    QString m_error;
    bool m_toldTooSmallForYuv = false;
};
