#pragma once

#include "TextureStorage.h"

#include <QOpenGLTexture>
#include <QSize>

#include <vector>

// The mipmap levels of one texture, made on the CPU with BoxFilter and
// uploaded level by level, as many as the size the texture is drawn at
// needs. A texture drawn at its own size or larger reads level 0 alone, so
// it gets no other level and costs nothing more than that upload; its
// sampler is kept to the levels built (GL_TEXTURE_MAX_LEVEL), so a level not
// built for the current picture is never read.
//
// glGenerateMipmap is not used: software GL runs it as one draw per level,
// which costs more than the upload of the frame itself, and its filter is the
// driver's choice, so the same frame would look different from driver to driver.
class MipChain
{
public:
    explicit MipChain(QOpenGLTexture::PixelFormat format);

    // Levels of a whole chain for a texture of `size`, level 0 included: its
    // longer side halves down to 1.
    static int levelCount(QSize size);
    // How many levels below level 0 a texture of `textureSize`, drawn over
    // `shownSize` pixels, reads: trilinear filtering reads the level of its
    // scale factor and the next one, so a scale factor up to 2^n needs n of
    // them. When log2 of the scale factor is within 1/32 of a whole number
    // n of 1 or more, the texture is read from level n alone (one bilinear
    // lookup, not two), which needs the n levels too.
    static int levelsNeeded(QSize textureSize, QSize shownSize);

    // Replaces level 0 with `level0` (rows of `rowLength` pixels, each
    // starting on an `alignment`-byte boundary) and rebuilds from it the
    // levels that drawing at `shownSize` reads.
    void upload(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, const uchar* level0, int rowLength,
                int alignment, QSize shownSize);
    // Builds the levels that drawing at `shownSize` reads and that the
    // texture's picture does not have yet, from level 0 read back from the
    // texture through `gl`: a smaller widget shows a paused picture filtered, too.
    void extend(QOpenGLFunctions_3_3_Core& gl, QOpenGLTexture* texture, QSize shownSize);

private:
    void build(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, const uchar* level0,
               qsizetype level0Stride, QSize shownSize);
    // Lets sampling read the levels drawing at `shownSize` takes, of the
    // `levels` it needs, all built.
    void readLevels(TextureStorage::Uploader& uploader, QOpenGLTexture* texture, QSize shownSize, int levels);

    const QOpenGLTexture::PixelFormat m_format;
    const int m_bytesPerPixel;
    // Levels 1 and below, one after another, tightly packed; kept from frame
    // to frame so that a stable frame size allocates nothing. A vector, as
    // the chain of a texture at GL's size limit outgrows Qt 5's int sizes.
    std::vector<uchar> m_levels;
    int m_builtLevels = 0;
};
