#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QSize>

#include <cstdint>

// Where the planes of a picture lie in one buffer that SIMD converters
// (swscale, which writes whole blocks) may write: each line starts on a
// 64-byte boundary and is rounded up to a multiple of 64 bytes, and spare
// bytes follow the last line, as with av_image_alloc.
class PaddedLayout
{
public:
    static constexpr int alignment = 64;

    // False for a format or size FFmpeg cannot lay out.
    bool compute(AVPixelFormat format, QSize size);

    // Bytes to allocate, the slack for aligning the first line included.
    qsizetype bufferSize() const { return m_bufferSize; }
    const int* lineSizes() const { return m_lineSizes; }
    // Fills `planes` with the plane starts inside `buffer`.
    void planesIn(uchar* buffer, uint8_t* planes[4]) const;

private:
    int m_lineSizes[4] = {};
    qsizetype m_offsets[4] = {};
    qsizetype m_bufferSize = 0;
};
