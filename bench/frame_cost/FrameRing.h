#pragma once

#include <OpenGLWidget/Image_YUV420P.h>

#include <QHash>
#include <QImage>
#include <QSize>
#include <QVector>

#include <cstddef>

// Distinct frames of one size, cycled through so that every frame is read from
// memory rather than from a cache that still holds it from the last visit.
class FrameRing
{
public:
    // At least `minBytes` of YUV frames (and as many bytes of RGBA images once asked for).
    FrameRing(QSize size, std::size_t minBytes);

    QSize size() const { return m_size; }
    int yuvCount() const { return m_yuv.size(); }
    std::size_t totalYuvBytes() const;

    const Image_YUV420P& yuv(int index) const { return m_yuv.at(index % m_yuv.size()); }
    Image_YUV420P& yuv(int index) { return m_yuv[index % m_yuv.size()]; }
    // RGBA8888 images with the same pictures, made on first use.
    const QImage& rgba(int index);
    // The same pictures in another 32-bit format, converted on first use.
    const QImage& image(int index, QImage::Format format);

    static std::size_t yuvBytes(QSize size) { return std::size_t(size.width()) * size.height() * 3 / 2; }
    static std::size_t rgbaBytes(QSize size) { return std::size_t(size.width()) * size.height() * 4; }

private:
    void buildRgba();

    QSize m_size;
    std::size_t m_minBytes;
    QVector<Image_YUV420P> m_yuv;
    QVector<QImage> m_rgba;
    QHash<int, QVector<QImage>> m_converted;
};
