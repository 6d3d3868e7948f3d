/*
 * Fills the YUV frames with pseudo-random bytes at construction and derives the RGBA images and
 * other formats from them on demand. Each later stage is built from the one before and then kept,
 * so only the first request pays for it. Callers may pass any non-negative index, since lookups
 * wrap at the length of the list they read.
 */
#include "FrameRing.h"

#include "YuvConversion.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr int minFrames = 3;

// Noise over a moving gradient: no two frames alike, nothing a codec or
// cache could shortcut.
void fillPlane(QByteArray& plane, std::size_t bytes, std::uint64_t seed)
{
    plane.resize(int(bytes));
    // Multiplying spreads small seeds over all 64 bits; the generator below would stay at zero if
    // it ever started there.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    char* out = plane.data();
    for (std::size_t at = 0; at < bytes; at += sizeof state) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The last step copies only the bytes that remain when the plane is not a multiple of 8
        // long.
        std::memcpy(out + at, &state, std::min(sizeof state, bytes - at));
    }
}

int framesFor(std::size_t minBytes, std::size_t frameBytes)
{
    // Rounds up, so the frames cover at least minBytes: 64 MiB of 1920x1080 YUV at 3110400 bytes
    // each takes 22 frames.
    return std::max(minFrames, int((minBytes + frameBytes - 1) / frameBytes));
}

} // namespace

FrameRing::FrameRing(QSize size, std::size_t minBytes)
    : m_size(size)
    , m_minBytes(minBytes)
{
    const std::size_t lumaBytes = std::size_t(size.width()) * size.height();
    const int count = framesFor(minBytes, yuvBytes(size));
    m_yuv.resize(count);
    for (int index = 0; index < count; ++index) {
        Image_YUV420P& frame = m_yuv[index];
        frame.width = size.width();
        frame.height = size.height();
        // Each plane gets its own seed: frame 0 uses 1 to 3, frame 1 uses 4 to 6.
        fillPlane(frame.yData, lumaBytes, 3 * index + 1);
        fillPlane(frame.uData, lumaBytes / 4, 3 * index + 2);
        fillPlane(frame.vData, lumaBytes / 4, 3 * index + 3);
    }
}

std::size_t FrameRing::totalYuvBytes() const
{
    return std::size_t(m_yuv.size()) * yuvBytes(m_size);
}

const QImage& FrameRing::rgba(int index)
{
    if (m_rgba.isEmpty())
        buildRgba();
    return m_rgba.at(index % m_rgba.size());
}

const QImage& FrameRing::image(int index, QImage::Format format)
{
    if (format == QImage::Format_RGBA8888)
        return rgba(index);
    QVector<QImage>& images = m_converted[format];
    if (images.isEmpty()) {
        // Makes sure m_rgba is filled. It does not touch m_converted, so the reference held in
        // images stays valid.
        rgba(0);
        for (const QImage& picture : std::as_const(m_rgba))
            images.append(picture.convertToFormat(format));
    }
    return images.at(index % images.size());
}

void FrameRing::buildRgba()
{
    // An RGBA image is larger than a YUV frame, so this count never exceeds the YUV count and each
    // image comes from a different frame.
    const int count = framesFor(m_minBytes, rgbaBytes(m_size));
    m_rgba.reserve(count);
    for (int index = 0; index < count; ++index) {
        QImage image(m_size, QImage::Format_RGBA8888);
        YuvConversion::toRgba8888(yuv(index), image);
        m_rgba.append(image);
    }
}
