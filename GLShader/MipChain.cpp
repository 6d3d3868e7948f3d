#include "MipChain.h"

#include "BoxFilter.h"
#include "TextureReadback.h"

#include <algorithm>
#include <cmath>

namespace {

int bytesPerPixelOf(QOpenGLTexture::PixelFormat format)
{
    return format == QOpenGLTexture::RGBA ? 4 : 1;
}

qsizetype bytesOf(QSize size, int bytesPerPixel)
{
    return qsizetype(size.width()) * size.height() * bytesPerPixel;
}

// Below this weight on the second level, trilinear filtering differs from
// the nearest level alone by at most that share of the difference between
// the two levels: a few levels of grey on the finest detail the nearer level
// holds. The 1-pixel lines and 2x2 checks that show aliasing are uniform
// grey from level 1 and level 2 on.
constexpr double singleLevelTolerance = 1.0 / 32;

// The level a texture shown at `shownSize` alone is read from, when its
// scale factor is within the tolerance of a power of two above 1 (a 1080p
// picture in a quarter-size tile of a wall, 4x); 0 otherwise. The scale that
// picks the levels is the larger of the two sides', as GL's.
int singleLevelOf(QSize textureSize, QSize shownSize)
{
    if (shownSize.isEmpty())
        return 0;
    const double scale = std::max(double(textureSize.width()) / shownSize.width(),
                                  double(textureSize.height()) / shownSize.height());
    const double lod = std::log2(scale);
    const long level = std::lround(lod);
    if (level < 1 || std::abs(lod - double(level)) > singleLevelTolerance)
        return 0;
    return std::min(int(level), MipChain::levelCount(textureSize) - 1);
}

} // namespace

MipChain::MipChain(QOpenGLTexture::PixelFormat format)
    : m_format(format)
    , m_bytesPerPixel(bytesPerPixelOf(format))
{
}

int MipChain::levelCount(QSize size)
{
    int levels = 1;
    for (int side = std::max(size.width(), size.height()); side > 1; side /= 2)
        ++levels;
    return levels;
}

int MipChain::levelsNeeded(QSize textureSize, QSize shownSize)
{
    if (shownSize.isEmpty())
        return 0;
    if (const int single = singleLevelOf(textureSize, shownSize))
        return single;
    int levels = 0;
    while (qint64(textureSize.width()) > (qint64(shownSize.width()) << levels)
           || qint64(textureSize.height()) > (qint64(shownSize.height()) << levels))
        ++levels;
    return std::min(levels, levelCount(textureSize) - 1);
}

void MipChain::upload(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, const uchar* level0, int rowLength,
                      int alignment, QSize shownSize)
{
    const QSize size(texture->width(), texture->height());
    uploader.upload(texture, 0, size, m_format, level0, rowLength, alignment);
    // Straight after the upload, while the driver has just read level 0 into the cache.
    const qsizetype rowBytes = qsizetype(rowLength) * m_bytesPerPixel;
    const qsizetype stride = (rowBytes + alignment - 1) / alignment * alignment;
    build(uploader, texture, level0, stride, shownSize);
}

void MipChain::extend(QOpenGLFunctions_3_3_Core& gl, QOpenGLTexture* texture, QSize shownSize)
{
    const QSize size(texture->width(), texture->height());
    const int levels = levelsNeeded(size, shownSize);
    if (levels <= m_builtLevels) {
        // The levels are there, but which of them are read may have changed.
        TextureStorage::Uploader uploader(gl);
        readLevels(uploader, texture, shownSize, levels);
        return;
    }
    std::vector<uchar> level0(std::size_t(bytesOf(size, m_bytesPerPixel)));
    if (!TextureReadback::readLevel0(&gl, texture, m_format, level0.data()))
        return;
    TextureStorage::Uploader uploader(gl);
    build(uploader, texture, level0.data(), qsizetype(size.width()) * m_bytesPerPixel, shownSize);
}

void MipChain::build(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, const uchar* level0,
                     qsizetype level0Stride, QSize shownSize)
{
    const int levels = levelsNeeded(QSize(texture->width(), texture->height()), shownSize);
    QSize size(texture->width(), texture->height());
    qsizetype chainBytes = 0;
    for (int level = 1; level <= levels; ++level) {
        size = BoxFilter::halvedSize(size);
        chainBytes += bytesOf(size, m_bytesPerPixel);
    }
    if (m_levels.size() < std::size_t(chainBytes))
        m_levels.resize(std::size_t(chainBytes));

    size = QSize(texture->width(), texture->height());
    const uchar* source = level0;
    qsizetype sourceStride = level0Stride;
    uchar* destination = m_levels.data();
    for (int level = 1; level <= levels; ++level) {
        BoxFilter::halve(source, size, sourceStride, m_bytesPerPixel, destination);
        size = BoxFilter::halvedSize(size);
        uploader.upload(texture, level, size, m_format, destination, size.width(), 1);
        source = destination;
        sourceStride = qsizetype(size.width()) * m_bytesPerPixel;
        destination += bytesOf(size, m_bytesPerPixel);
    }
    readLevels(uploader, texture, shownSize, levels);
    m_builtLevels = levels;
}

void MipChain::readLevels(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, QSize shownSize, int levels)
{
    const int single = singleLevelOf(QSize(texture->width(), texture->height()), shownSize);
    if (single > 0)
        uploader.readOneLevel(texture, single);
    else
        uploader.readLevelsUpTo(texture, levels);
}
