#pragma once

#include "convert/BufferPool.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QSize>

#include <cstdint>

// Tight Y, U and V planes of a size in pool buffers, with FFmpeg's rounded-up
// chroma size for odd sizes, ready to be written.
struct TightYuv420
{
    Image_YUV420P frame;
    uint8_t* planes[3];
    int widths[3];
    int heights[3];

    TightYuv420(BufferPool& pool, QSize size);

    QSize size() const { return QSize(frame.width, frame.height); }
    void copyFrom(const uint8_t* const sources[], const int lineSizes[]);
};
