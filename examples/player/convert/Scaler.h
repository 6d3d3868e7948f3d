#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "base/FfmpegSupport.h"

#include <QSize>

#include <cstdint>

struct AVBufferRef;
struct SwsContext;

// One libswscale context, rebuilt only when the source or target changes.
// Takes the source's colour matrix and range from the frame; YUV targets are
// written as full-range BT.601, what the widget's colour conversion expects.
class Scaler
{
public:
    // threads: how many swscale splits a picture between.
    explicit Scaler(int threads = 1)
        : m_threads(threads)
    {
    }
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;
    ~Scaler();

    // Converts `frame` into the planes `target` with row strides `stride`.
    bool scale(const AVFrame& frame, QSize targetSize, AVPixelFormat targetFormat, uint8_t* const target[],
               const int stride[]);

private:
    struct Setup
    {
        QSize sourceSize;
        AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
        int sourceColorspace = 0;
        bool sourceFullRange = false;
        QSize targetSize;
        AVPixelFormat targetFormat = AV_PIX_FMT_NONE;

        bool operator==(const Setup& other) const;
    };

    static Setup setupFor(const AVFrame& frame, QSize targetSize, AVPixelFormat targetFormat);
    bool rebuild(const Setup& setup);

    SwsContext* m_context = nullptr;
    FramePtr m_target;
    AVBufferRef* m_placeholder = nullptr;
    uint8_t m_placeholderByte[1] = {};
    int m_threads;
    Setup m_setup;
};
