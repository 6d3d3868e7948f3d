#pragma once

#include "base/ThreadBudget.h"
#include "convert/BandRunner.h"
#include "convert/Bt601Transform.h"
#include "convert/BufferPool.h"
#include "convert/ConversionRoute.h"
#include "convert/ConvertedFrame.h"
#include "convert/PushPath.h"
#include "convert/Scaler.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Turns decoded pictures of any pixel format and row padding into what the
// widget takes, by the cheapest correct route for the path asked for. Frames
// it hands out own their buffers; it reuses a buffer only once no frame holds it.
// Called from one thread at a time. Never touches GUI objects.
class FrameConverter
{
public:
    // How many threads share a picture: `bands` for the converter's own
    // routes, `scalerThreads` for swscale's. Measured with
    // bench_player_convert at 1080p: swscale's 29 ms took 9 ms on four threads.
    explicit FrameConverter(int bands = 1, int scalerThreads = 4);
    // As many bands as `threads` gives a picture of the frame's size.
    explicit FrameConverter(ThreadBudget threads, int scalerThreads = 4);

    // Converts `frame` and turns it clockwise by `clockwiseRotation` degrees
    // (0, 90, 180 or 270). False when the picture cannot be converted;
    // errorString() says why.
    bool convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out, int clockwiseRotation = 0);
    QString errorString() const { return m_error; }

private:
    void copyYuv420(const AVFrame& frame, ConvertedFrame& out);
    void transformYuv420(const AVFrame& frame, ConvertedFrame& out);
    const Bt601Transform& transformFor(const AVFrame& frame);
    bool swscaleToYuv420(const AVFrame& frame, ConvertedFrame& out);
    bool swscaleToRgba(const AVFrame& frame, ConvertedFrame& out);
    void noteTooSmallForYuv(const AVFrame& frame);
    bool fail(const QString& message);

    BufferPool m_pool;
    std::function<int(QSize)> m_bandsFor;
    BandRunner m_bands;
    std::vector<std::vector<int32_t>> m_lumaShifts; // one row's worth per band
    std::unique_ptr<Bt601Transform> m_transform;
    AVColorSpace m_transformColorspace = AVCOL_SPC_NB;
    bool m_transformFullRange = false;
    Scaler m_yuvScaler;
    Scaler m_rgbaScaler;
    QByteArray m_yuvScratch; // swscale's padded output before repacking; never handed out
    QString m_error;
    bool m_toldTooSmallForYuv = false;
};
