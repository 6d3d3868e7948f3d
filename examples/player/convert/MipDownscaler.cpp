/*
 * Shrinks a converted picture the way trilinear mipmapping would: it halves a plane until less
 * than a factor of two remains, samples that level and the next at the target size, and blends the
 * two. scale splits a picture into planes or takes its image whole, and scalePlane does the work
 * for each. The intermediate levels live in member buffers that are overwritten by the next plane,
 * so one object serves one call at a time.
 */
#include "convert/MipDownscaler.h"

#include "convert/PaddedLayout.h"
#include "convert/TightYuv420.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int smallestSide = 2;
constexpr int rgbaBytes = 4;

const uint8_t* bytes(const QByteArray& plane)
{
    return reinterpret_cast<const uint8_t*>(plane.constData());
}

// How much larger `size` is than `target`, by its larger factor, as GL picks a mip level.
double scaleFactor(QSize size, QSize target)
{
    // The larger factor decides: 1920x1080 to 960x270 gives max(2, 4) = 4.
    return std::max(double(size.width()) / target.width(), double(size.height()) / target.height());
}

// libyuv's RGBA functions take ARGB; each channel is filtered alone, so the order does not matter.
void scaleAny(const uint8_t* from, int fromStride, QSize fromSize, uint8_t* to, int toStride, QSize toSize,
              int bytesPerPixel, libyuv::FilterMode filter)
{
    if (bytesPerPixel == rgbaBytes)
        libyuv::ARGBScale(from, fromStride, fromSize.width(), fromSize.height(), to, toStride, toSize.width(),
                          toSize.height(), filter);
    else
        libyuv::ScalePlane(from, fromStride, fromSize.width(), fromSize.height(), to, toStride, toSize.width(),
                           toSize.height(), filter);
}

} // namespace

QSize MipDownscaler::shrunkSize(QSize size, QSize limit)
{
    if (!limit.isValid())
        return size;
    // Each side is limited on its own, so the aspect ratio is not kept, and no side grows:
    // 1920x1080 with a limit of 3000x500 becomes 1920x500. A limit side below 2 counts as 2, but a
    // source side of 1 stays 1.
    return {std::min(size.width(), std::max(smallestSide, limit.width())),
            std::min(size.height(), std::max(smallestSide, limit.height()))};
}

MipDownscaler::Plane MipDownscaler::halve(Plane from, std::vector<uint8_t>& into, int bytesPerPixel)
{
    // The widget's own levels: each side halved, rounded down, at least 1.
    const QSize size(std::max(1, from.size.width() / 2), std::max(1, from.size.height() / 2));
    const int stride = size.width() * bytesPerPixel;
    // The returned plane points into this buffer, so it is valid only until the buffer is next
    // resized or written. The source must therefore lie in a different one.
    into.resize(size_t(stride) * size_t(size.height()));
    scaleAny(from.data, from.stride, from.size, into.data(), stride, size, bytesPerPixel, libyuv::kFilterBox);
    return {into.data(), stride, size};
}

void MipDownscaler::scalePlane(Plane from, uint8_t* to, int toStride, QSize target, int bytesPerPixel)
{
    Plane level = from;
    // The two buffers take turns, so that a level is never written over the one it is read from.
    // For 1920x1080 to 600x338 the factor is 3.2, which allows one halving to 960x540; there it is
    // 1.6 and the loop ends.
    for (int next = 0; scaleFactor(level.size, target) >= 2.0; next ^= 1)
        level = halve(level, m_levels[next], bytesPerPixel);
    const int rowBytes = target.width() * bytesPerPixel;
    // An exact hit needs no filtering, but is copied row by row because the two strides may
    // differ.
    if (level.size == target) {
        for (int row = 0; row < target.height(); ++row)
            std::memcpy(to + qsizetype(row) * toStride, level.data + qsizetype(row) * level.stride, size_t(rowBytes));
        return;
    }
    // Between this level and the next, as a trilinear lookup blends them.
    const int towardsCoarser = std::clamp(int(std::lround(std::log2(scaleFactor(level.size, target)) * 256.0)), 0, 255);
    // This also takes targets at least as large as the level on both sides: their factor is at
    // most 1, its logarithm is not positive, and the clamp gives 0.
    if (towardsCoarser == 0) {
        scaleAny(level.data, level.stride, level.size, to, toStride, target, bytesPerPixel, libyuv::kFilterBilinear);
        return;
    }
    // The coarser level has a buffer of its own because the current level may lie in either of the
    // two used above.
    const Plane coarser = halve(level, m_coarser, bytesPerPixel);
    m_finerSampled.resize(size_t(rowBytes) * size_t(target.height()));
    m_coarserSampled.resize(m_finerSampled.size());
    scaleAny(level.data, level.stride, level.size, m_finerSampled.data(), rowBytes, target, bytesPerPixel,
             libyuv::kFilterBilinear);
    scaleAny(coarser.data, coarser.stride, coarser.size, m_coarserSampled.data(), rowBytes, target, bytesPerPixel,
             libyuv::kFilterBilinear);
    // The last argument is the coarser sample's share in 256ths. In the example above log2(1.6) *
    // 256 rounds to 174, so the 480x270 level, scaled up to 600x338, weighs 174 and the 960x540
    // level 82.
    libyuv::InterpolatePlane(m_finerSampled.data(), rowBytes, m_coarserSampled.data(), rowBytes, to, toStride,
                             rowBytes, target.height(), towardsCoarser);
}

void MipDownscaler::scaleYuv420(const uint8_t* const planes[], const int strides[], QSize size, QSize target,
                                BufferPool& pool, Image_YUV420P& out)
{
    TightYuv420 scaled(pool, target);
    for (int plane = 0; plane < 3; ++plane) {
        const QSize planeSize = plane == 0 ? size : QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
        scalePlane({planes[plane], strides[plane], planeSize}, scaled.planes[plane], scaled.widths[plane],
                   QSize(scaled.widths[plane], scaled.heights[plane]), 1);
    }
    // The result is assigned only after all three planes are done: the caller passes the source
    // picture as out, and replacing it sooner could free the planes still being read.
    out = scaled.frame;
}

bool MipDownscaler::scale(ConvertedFrame& picture, QSize target, BufferPool& pool)
{
    if (picture.size() == target)
        return true;
    if (picture.path == PushPath::Yuv420) {
        // Read through a const view: data() on a shared plane would copy it first.
        const Image_YUV420P& source = picture.yuv;
        const int chromaWidth = (source.width + 1) / 2;
        const uint8_t* const planes[] = {bytes(source.yData), bytes(source.uData), bytes(source.vData)};
        const int strides[] = {source.width, chromaWidth, chromaWidth};
        scaleYuv420(planes, strides, picture.size(), target, pool, picture.yuv);
        return true;
    }
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_RGBA, target))
        return false;
    const QImage& image = picture.rgba;
    // The source image stays in picture.rgba until scaling has finished, which keeps the bits read
    // below alive.
    const BufferPool::Image scaled = pool.takeImage(layout, target, image.format());
    scalePlane({image.constBits(), int(image.bytesPerLine()), image.size()}, scaled.bits,
               int(scaled.image.bytesPerLine()), target, rgbaBytes);
    picture.rgba = scaled.image;
    return true;
}
