#pragma once

#include <QByteArray>
#include <QImage>

// Hands the RGBA renderer the rows to upload for a QImage of one of the
// formats Qt itself paints into, without a conversion's allocations and
// threads. RGBA8888, RGB32 and ARGB32 are handed over as they are, in their
// own byte order; the two premultiplied formats go through one pass into the
// RGBA8888 bytes their conversion to Format_RGBA8888 would give, in a buffer
// kept from frame to frame, so a stable size costs no allocation.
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
        // The QImage format whose bytes the rows hold: RGBA8888, or RGB32 and
        // ARGB32 as the caller's image has them.
        QImage::Format bytes;
    };

    // Any other format is read as RGBA8888 bytes. `image` must outlive the result.
    Pixels pixels(const QImage& image);

private:
    template <typename RowConversion>
    Pixels converted(const QImage& image, RowConversion convertRow);
    static Pixels refused();

    QByteArray m_converted;
    QImage m_repacked;
};
