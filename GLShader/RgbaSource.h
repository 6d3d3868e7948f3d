#pragma once

#include <QByteArray>
#include <QImage>

// Turns a QImage of one of the formats Qt itself paints into (RGBA8888,
// RGB32, ARGB32 and the two premultiplied ones) into the RGBA8888 bytes its
// conversion to Format_RGBA8888 would give, without that conversion's
// allocations and threads. RGBA8888 is handed over as it is; the others go
// through one pass into a buffer kept from frame to frame, so a stable size
// costs no allocation.
class RgbaSource
{
public:
    static bool takes(QImage::Format format);

    struct Pixels
    {
        // Rows of R, G, B, A bytes, each starting on a 4-byte boundary.
        const void* data;
        // Row stride in pixels.
        int rowLength;
    };

    // Any other format is read as RGBA8888 bytes. `image` must outlive the result.
    Pixels pixels(const QImage& image);

private:
    template <typename RowConversion>
    Pixels converted(const QImage& image, RowConversion convertRow);

    QByteArray m_converted;
    QImage m_repacked;
};
