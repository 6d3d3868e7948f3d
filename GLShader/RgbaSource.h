#pragma once

#include <QByteArray>
#include <QImage>
#include <QOpenGLTexture>

// Turns a QImage of one of the formats Qt itself paints into (RGBA8888,
// RGB32, ARGB32 and the two premultiplied ones) into bytes for an RGBA8
// texture that then holds what the image's conversion to Format_RGBA8888
// holds. Straight formats are handed over as they are, in the order their
// bytes lie in memory; premultiplied ones are unpremultiplied in one pass
// into a buffer kept from frame to frame, so a stable size costs no
// allocation.
class RgbaSource
{
public:
    static bool takes(QImage::Format format);

    struct Pixels
    {
        const void* data;
        // Row stride in pixels; every row starts on a 4-byte boundary.
        int rowLength;
        QOpenGLTexture::PixelFormat format;
        QOpenGLTexture::PixelType type;
        // RGB32's fourth byte is not alpha: it must sample as opaque, as the
        // conversion makes it, whatever the caller's memory holds there.
        bool opaque;
    };

    // Any other format is read as RGBA8888 bytes. `image` must outlive the result.
    Pixels pixels(const QImage& image);

private:
    Pixels unpremultiplied(const QImage& image);

    QByteArray m_straight;
    QImage m_repacked;
};
