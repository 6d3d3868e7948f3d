#pragma once

#include <QSize>
#include <QtGlobal>

// The 2x2 box filter that makes one mipmap level from the one above it, on
// the CPU. Level sizes follow GL: each side halves, rounded down, and never
// drops below 1. An odd source column or row beyond the last pair is left
// out, as GL's own level sizes leave it out; a side of 1 averages along the
// other side alone. Every output byte is the rounded mean of its source
// bytes, channel by channel.
namespace BoxFilter {

QSize halvedSize(QSize size);

// Reads `size` pixels of `bytesPerPixel` (1 or 4) bytes in rows of
// `sourceStride` bytes; writes halvedSize(size) pixels as tightly packed rows.
void halve(const uchar* source, QSize size, qsizetype sourceStride, int bytesPerPixel, uchar* destination);

} // namespace BoxFilter
