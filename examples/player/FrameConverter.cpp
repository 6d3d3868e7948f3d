#include "FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
}

Image_YUV420P* FrameConverter::toYuv420(const AVFrame& frame)
{
    const int width = frame.width & ~1;
    const int height = frame.height & ~1;
    if (width < 2 || height < 2)
        return nullptr;
    const int chromaWidth = width / 2;
    const int chromaSize = chromaWidth * (height / 2);
    m_yuv.width = width;
    m_yuv.height = height;
    m_yuv.yData.resize(width * height);
    m_yuv.uData.resize(chromaSize);
    m_yuv.vData.resize(chromaSize);

    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(m_yuv.yData.data()),
                               reinterpret_cast<uint8_t*>(m_yuv.uData.data()),
                               reinterpret_cast<uint8_t*>(m_yuv.vData.data()), nullptr};
    const int strides[] = {width, chromaWidth, chromaWidth, 0};
    if (!m_yuvScaler.scale(frame, QSize(width, height), AV_PIX_FMT_YUV420P, planes, strides))
        return nullptr;
    return &m_yuv;
}

QImage FrameConverter::toRgba(const AVFrame& frame)
{
    const int stride = frame.width * 4;
    m_rgba.resize(stride * frame.height);
    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(m_rgba.data()), nullptr, nullptr, nullptr};
    const int strides[] = {stride, 0, 0, 0};
    if (!m_rgbaScaler.scale(frame, QSize(frame.width, frame.height), AV_PIX_FMT_RGBA, planes, strides))
        return {};
    return QImage(reinterpret_cast<const uchar*>(m_rgba.constData()), frame.width, frame.height, stride,
                  QImage::Format_RGBA8888);
}
