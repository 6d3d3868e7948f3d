#include "TextureStorage.h"

#include "Logging.h"

#include <QOpenGLFunctions_3_3_Core>

namespace TextureStorage {

bool fitsMaxSize(QOpenGLFunctions_3_3_Core* gl, int width, int height)
{
    GLint maxSize = 0;
    if (gl)
        gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        OGW_ERROR("Frame size {}x{} exceeds the maximum texture size {}", width, height, maxSize);
        return false;
    }
    return true;
}

void reallocate(QOpenGLTexture* texture, int width, int height, QOpenGLTexture::TextureFormat format)
{
    // destroy() forgets the sampling set-up along with the GL object.
    const QOpenGLTexture::WrapMode wrapS = texture->wrapMode(QOpenGLTexture::DirectionS);
    const QOpenGLTexture::WrapMode wrapT = texture->wrapMode(QOpenGLTexture::DirectionT);
    const QOpenGLTexture::Filter minFilter = texture->minificationFilter();
    const QOpenGLTexture::Filter magFilter = texture->magnificationFilter();

    texture->destroy();
    texture->create();
    texture->setSize(width, height, 1);
    texture->setFormat(format);
    texture->setMipLevels(texture->maximumMipLevels());
    texture->allocateStorage();

    texture->setWrapMode(QOpenGLTexture::DirectionS, wrapS);
    texture->setWrapMode(QOpenGLTexture::DirectionT, wrapT);
    texture->setMinMagFilters(minFilter, magFilter);
}

// The unpack state is handled here directly rather than through
// QOpenGLTexture::setData with QOpenGLPixelTransferOptions: those allocate on
// the heap, twice per upload. The parameters no upload here uses are set to
// their defaults once per frame, so a value left by anyone cannot skew it.
Uploader::Uploader(QOpenGLFunctions_3_3_Core& gl)
    : m_gl(gl)
{
    // A bound unpack buffer would make the data pointer an offset into it.
    m_gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    m_gl.glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    m_gl.glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    m_gl.glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    m_gl.glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    m_gl.glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    m_gl.glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

Uploader::~Uploader()
{
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    setUnpack(4, 0);
}

void Uploader::setUnpack(GLint alignment, GLint rowLength)
{
    m_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    m_gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}

void Uploader::upload(QOpenGLTexture* texture, int level, QSize size, QOpenGLTexture::PixelFormat format,
                      const void* data, int rowLength, int alignment)
{
    setUnpack(alignment, rowLength);
    m_gl.glBindTexture(GL_TEXTURE_2D, texture->textureId());
    m_gl.glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, size.width(), size.height(), GLenum(format), GL_UNSIGNED_BYTE,
                          data);
}

void Uploader::readLevelsUpTo(QOpenGLTexture* texture, int level)
{
    setLevels(texture, 0, level, GL_LINEAR_MIPMAP_LINEAR);
}

void Uploader::readOneLevel(QOpenGLTexture* texture, int level)
{
    // A plain linear filter: software GL then works out no level per pixel at all.
    setLevels(texture, level, level, GL_LINEAR);
}

void Uploader::setLevels(QOpenGLTexture* texture, int first, int last, GLint minificationFilter)
{
    // Straight to GL: QOpenGLTexture's setters read the binding back to
    // restore it. Mesa returns at once from a value that does not change.
    // The filter QOpenGLTexture remembers stays trilinear, which a rebuilt
    // texture starts from.
    m_gl.glBindTexture(GL_TEXTURE_2D, texture->textureId());
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, first);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minificationFilter);
}

} // namespace TextureStorage
