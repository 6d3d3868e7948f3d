#include "FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
}

bool FrameConverter::convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out)
{
    m_error.clear();
    return choice == PathChoice::Rgba ? toRgba(frame, out) : toYuv420(frame, out);
}

bool FrameConverter::toYuv420(const AVFrame& frame, ConvertedFrame& out)
{
    const int width = frame.width & ~1;
    const int height = frame.height & ~1;
    if (width < 2 || height < 2) {
        m_error = QStringLiteral("cannot convert a picture to YUV 4:2:0");
        return false;
    }
    const int chromaWidth = width / 2;
    const int chromaSize = chromaWidth * (height / 2);
    m_yuv.width = width;
    m_yuv.height = height;
    m_yuv.yData.resize(width * height);
    m_yuv.uData.resize(chromaSize);
    m_yuv.vData.resize(chromaSize);

    // data() detaches planes still shared with an earlier frame.
    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(m_yuv.yData.data()),
                               reinterpret_cast<uint8_t*>(m_yuv.uData.data()),
                               reinterpret_cast<uint8_t*>(m_yuv.vData.data()), nullptr};
    const int strides[] = {width, chromaWidth, chromaWidth, 0};
    if (!m_yuvScaler.scale(frame, QSize(width, height), AV_PIX_FMT_YUV420P, planes, strides)) {
        m_error = QStringLiteral("cannot convert a picture to YUV 4:2:0");
        return false;
    }
    out.path = PushPath::Yuv420;
    out.yuv = m_yuv;
    out.rgba = QImage();
    out.route = QStringLiteral("yuv swscale");
    return true;
}

bool FrameConverter::toRgba(const AVFrame& frame, ConvertedFrame& out)
{
    const int stride = frame.width * 4;
    m_rgba.resize(stride * frame.height);
    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(m_rgba.data()), nullptr, nullptr, nullptr};
    const int strides[] = {stride, 0, 0, 0};
    if (!m_rgbaScaler.scale(frame, QSize(frame.width, frame.height), AV_PIX_FMT_RGBA, planes, strides)) {
        m_error = QStringLiteral("cannot convert a picture to RGBA");
        return false;
    }
    out.path = PushPath::Rgba;
    out.yuv.clear();
    out.rgba = QImage(reinterpret_cast<const uchar*>(m_rgba.constData()), frame.width, frame.height, stride,
                      QImage::Format_RGBA8888)
                   .copy();
    out.route = QStringLiteral("rgba swscale");
    return true;
}
