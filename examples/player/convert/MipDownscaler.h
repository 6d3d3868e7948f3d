#pragma once

#include "convert/BufferPool.h"
#include "convert/ConvertedFrame.h"

#include <QSize>

#include <cstdint>
#include <vector>

// Scales pictures down to the size they are shown at, as the widget's own
// trilinear filter would show them: 2x2 box levels down to the last one still
// at least as large as the target, then each pixel blended from that level
// and the next, sampled bilinearly, by how far the scale lies between them.
// A picture made so is drawn 1:1 and aliases no more than the full one drawn
// by the widget; it costs less to upload and needs no mip levels. Plain box
// filters alias more between the levels (libyuv's box at a factor of 1.34
// leaves fine lines at a grey deviation of 73 where this leaves 44).
class MipDownscaler
{
public:
    // The size a picture of `size` takes to be shown within `limit`: each
    // side clamped to the limit's, never enlarged, never under the 2x2 a YUV
    // 4:2:0 picture needs. An invalid limit keeps the size.
    static QSize shrunkSize(QSize size, QSize limit);

    // Scales YUV 4:2:0 planes of `size` (rows `strides` apart) into tight
    // planes of `target` from `pool`.
    void scaleYuv420(const uint8_t* const planes[], const int strides[], QSize size, QSize target, BufferPool& pool,
                     Image_YUV420P& out);
    // Scales a converted picture, on either path, to `target`. False when its
    // layout cannot be made.
    bool scale(ConvertedFrame& picture, QSize target, BufferPool& pool);

private:
    struct Plane
    {
        const uint8_t* data;
        int stride;
        QSize size;
    };

    void scalePlane(Plane from, uint8_t* to, int toStride, QSize target, int bytesPerPixel);
    Plane halve(Plane from, std::vector<uint8_t>& into, int bytesPerPixel);

    std::vector<uint8_t> m_levels[2]; // the box levels, each made from the other
    std::vector<uint8_t> m_coarser;   // the level after the last
    std::vector<uint8_t> m_finerSampled;
    std::vector<uint8_t> m_coarserSampled;
};
