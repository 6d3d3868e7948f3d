#include "MipChain.h"

#include "BoxFilter.h"
#include "TextureReadback.h"

#include <algorithm>

namespace {

int bytesPerPixelOf(QOpenGLTexture::PixelFormat format)
{
    return format == QOpenGLTexture::RGBA ? 4 : 1;
}

qsizetype bytesOf(QSize size, int bytesPerPixel)
{
    return qsizetype(size.width()) * size.height() * bytesPerPixel;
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
    build(uploader, texture, level0, stride, levelsNeeded(size, shownSize));
}

void MipChain::extend(QOpenGLFunctions_3_3_Core& gl, QOpenGLTexture* texture, QSize shownSize)
{
    const QSize size(texture->width(), texture->height());
    const int levels = levelsNeeded(size, shownSize);
    if (levels <= m_builtLevels)
        return;
    std::vector<uchar> level0(std::size_t(bytesOf(size, m_bytesPerPixel)));
    if (!TextureReadback::readLevel0(&gl, texture, m_format, level0.data()))
        return;
    TextureStorage::Uploader uploader(gl);
    build(uploader, texture, level0.data(), qsizetype(size.width()) * m_bytesPerPixel, levels);
}

void MipChain::build(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, const uchar* level0,
                     qsizetype level0Stride, int levels)
{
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
    uploader.setLastLevel(texture, levels);
    m_builtLevels = levels;
}
