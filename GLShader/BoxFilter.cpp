#include "BoxFilter.h"

#include <algorithm>
#include <cstring>

namespace BoxFilter {
namespace {

// Plain loops with the pixel size known at compile time, so the compiler
// turns them into vector code.
template <int bytesPerPixel>
void halveRows(const uchar* top, const uchar* bottom, int outWidth, uchar* out)
{
    for (int x = 0; x < outWidth; ++x) {
        for (int c = 0; c < bytesPerPixel; ++c) {
            const int left = 2 * x * bytesPerPixel + c;
            const int right = left + bytesPerPixel;
            out[x * bytesPerPixel + c] = uchar((top[left] + top[right] + bottom[left] + bottom[right] + 2) >> 2);
        }
    }
}

// Four channels: whole pixels as 32-bit words, their even and odd bytes
// spread into 16-bit fields so that four of them add up without carrying
// into the next. A loop over single bytes here stays scalar.
template <>
void halveRows<4>(const uchar* top, const uchar* bottom, int outWidth, uchar* out)
{
    constexpr quint32 evenBytes = 0x00FF00FFu;
    const auto word = [](const uchar* bytes) {
        quint32 value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
    for (int x = 0; x < outWidth; ++x) {
        const quint32 a = word(top + 8 * x);
        const quint32 b = word(top + 8 * x + 4);
        const quint32 c = word(bottom + 8 * x);
        const quint32 d = word(bottom + 8 * x + 4);
        const quint32 even = (a & evenBytes) + (b & evenBytes) + (c & evenBytes) + (d & evenBytes) + 0x00020002u;
        const quint32 odd = ((a >> 8) & evenBytes) + ((b >> 8) & evenBytes) + ((c >> 8) & evenBytes)
            + ((d >> 8) & evenBytes) + 0x00020002u;
        const quint32 mean = ((even >> 2) & evenBytes) | (((odd >> 2) & evenBytes) << 8);
        std::memcpy(out + 4 * x, &mean, sizeof mean);
    }
}

// A column of one pixel: only the rows are paired.
template <int bytesPerPixel>
void halveColumn(const uchar* top, const uchar* bottom, uchar* out)
{
    for (int c = 0; c < bytesPerPixel; ++c)
        out[c] = uchar((top[c] + bottom[c] + 1) >> 1);
}

// A row of one pixel: only the columns are paired.
template <int bytesPerPixel>
void halveRow(const uchar* row, int outWidth, uchar* out)
{
    for (int x = 0; x < outWidth; ++x) {
        for (int c = 0; c < bytesPerPixel; ++c) {
            const int left = 2 * x * bytesPerPixel + c;
            out[x * bytesPerPixel + c] = uchar((row[left] + row[left + bytesPerPixel] + 1) >> 1);
        }
    }
}

template <int bytesPerPixel>
void halveImage(const uchar* source, QSize size, qsizetype sourceStride, uchar* destination)
{
    const QSize out = halvedSize(size);
    const qsizetype outStride = qsizetype(out.width()) * bytesPerPixel;
    for (int y = 0; y < out.height(); ++y) {
        uchar* outRow = destination + y * outStride;
        if (size.height() == 1) {
            if (size.width() == 1)
                std::memcpy(outRow, source, bytesPerPixel);
            else
                halveRow<bytesPerPixel>(source, out.width(), outRow);
            continue;
        }
        const uchar* top = source + 2 * y * sourceStride;
        const uchar* bottom = top + sourceStride;
        if (size.width() == 1)
            halveColumn<bytesPerPixel>(top, bottom, outRow);
        else
            halveRows<bytesPerPixel>(top, bottom, out.width(), outRow);
    }
}

} // namespace

QSize halvedSize(QSize size)
{
    return QSize(std::max(1, size.width() / 2), std::max(1, size.height() / 2));
}

void halve(const uchar* source, QSize size, qsizetype sourceStride, int bytesPerPixel, uchar* destination)
{
    if (bytesPerPixel == 4)
        halveImage<4>(source, size, sourceStride, destination);
    else
        halveImage<1>(source, size, sourceStride, destination);
}

} // namespace BoxFilter
