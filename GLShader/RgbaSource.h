#pragma once

#include <QByteArray>
#include <QImage>

// Hands the RGBA renderer the rows to upload for a QImage of one of the
// formats Qt itself paints into, without a conversion's allocations and
// threads. RGBA8888, RGB32 and ARGB32 are handed over as they are, in their
// own byte order, and so is an opaque premultiplied image, which holds the
// bytes of its straight counterpart. Other premultiplied images go through
// one pass into the RGBA8888 bytes their conversion to Format_RGBA8888 would
// give, in a buffer kept from frame to frame, so a stable size costs no
// allocation.
class RgbaSource
{
public:
    static bool takes(QImage::Format format);

    struct Pixels
    {
        // Rows of 4-byte pixels, each starting on a 4-byte boundary; null
        // when the frame's bytes cannot be held.
        const void* data;
        // Row stride in pixels.
        int rowLength;
        // The QImage format whose bytes the rows hold: RGBA8888, RGB32 or
        // ARGB32.
        QImage::Format bytes;
    };

    // Any other format is read as RGBA8888 bytes. `image` must outlive the result.
    Pixels pixels(const QImage& image);

private:
    Pixels asTheyAre(const QImage& image, QImage::Format bytes);
    template <typename RowConversion>
    Pixels unpremultiplied(const QImage& image, quint32 alphaBits, QImage::Format straight, RowConversion convertRow);
    static Pixels refused();

    QByteArray m_converted;
    QImage m_repacked;
};
