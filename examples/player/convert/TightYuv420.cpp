#include "convert/TightYuv420.h"

#include <cstring>

TightYuv420::TightYuv420(BufferPool& pool, QSize size)
{
    frame.width = size.width();
    frame.height = size.height();
    QByteArray* const targets[] = {&frame.yData, &frame.uData, &frame.vData};
    for (int plane = 0; plane < 3; ++plane) {
        widths[plane] = plane == 0 ? size.width() : (size.width() + 1) / 2;
        heights[plane] = plane == 0 ? size.height() : (size.height() + 1) / 2;
        const BufferPool::Buffer buffer = pool.take(qsizetype(widths[plane]) * heights[plane]);
        planes[plane] = buffer.data;
        *targets[plane] = buffer.bytes;
    }
}

void TightYuv420::copyFrom(const uint8_t* const sources[], const int lineSizes[])
{
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < heights[plane]; ++row)
            std::memcpy(planes[plane] + qsizetype(row) * widths[plane], sources[plane] + qsizetype(row) * lineSizes[plane],
                        size_t(widths[plane]));
    }
}
