#include "convert/PaddedLayout.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstddef>

bool PaddedLayout::compute(AVPixelFormat format, QSize size)
{
    if (av_image_fill_linesizes(m_lineSizes, format, size.width()) < 0)
        return false;
    ptrdiff_t lineSizes[4];
    for (int plane = 0; plane < 4; ++plane) {
        m_lineSizes[plane] = (m_lineSizes[plane] + alignment - 1) / alignment * alignment;
        lineSizes[plane] = m_lineSizes[plane];
    }
    size_t planeSizes[4];
    if (av_image_fill_plane_sizes(planeSizes, format, size.height(), lineSizes) < 0)
        return false;
    qsizetype offset = 0;
    for (int plane = 0; plane < 4; ++plane) {
        m_offsets[plane] = offset;
        offset += qsizetype(planeSizes[plane]);
    }
    m_bufferSize = offset + 2 * alignment;
    return true;
}

void PaddedLayout::planesIn(uchar* buffer, uint8_t* planes[4]) const
{
    const auto address = reinterpret_cast<quintptr>(buffer);
    uchar* const aligned = buffer + (alignment - address % alignment) % alignment;
    for (int plane = 0; plane < 4; ++plane)
        planes[plane] = m_lineSizes[plane] ? aligned + m_offsets[plane] : nullptr;
}
