#include "TextureStorage.h"

#include "Logging.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace TextureStorage {

bool fitsMaxSize(int width, int height)
{
    GLint maxSize = 0;
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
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
    texture->allocateStorage();

    texture->setWrapMode(QOpenGLTexture::DirectionS, wrapS);
    texture->setWrapMode(QOpenGLTexture::DirectionT, wrapT);
    texture->setMinMagFilters(minFilter, magFilter);
}

// The unpack state is handled here directly rather than through
// QOpenGLTexture::setData with QOpenGLPixelTransferOptions: those allocate on
// the heap, twice per upload.
Uploader::Uploader()
    : m_gl(QOpenGLContext::currentContext()->functions())
    , m_savedTexture(0)
{
    m_gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_saved.alignment);
    m_gl->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &m_saved.rowLength);
    m_gl->glGetIntegerv(GL_UNPACK_SKIP_ROWS, &m_saved.skipRows);
    m_gl->glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &m_saved.skipPixels);
    m_gl->glGetIntegerv(GL_UNPACK_IMAGE_HEIGHT, &m_saved.imageHeight);
    m_gl->glGetIntegerv(GL_UNPACK_SKIP_IMAGES, &m_saved.skipImages);
    m_gl->glGetIntegerv(GL_UNPACK_SWAP_BYTES, &m_saved.swapBytes);
    m_gl->glGetIntegerv(GL_UNPACK_LSB_FIRST, &m_saved.lsbFirst);
    m_gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_savedTexture);
}

Uploader::~Uploader()
{
    m_gl->glBindTexture(GL_TEXTURE_2D, GLuint(m_savedTexture));
    apply(m_saved);
}

void Uploader::apply(const UnpackState& state) const
{
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, state.alignment);
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, state.rowLength);
    m_gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, state.skipRows);
    m_gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, state.skipPixels);
    m_gl->glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, state.imageHeight);
    m_gl->glPixelStorei(GL_UNPACK_SKIP_IMAGES, state.skipImages);
    m_gl->glPixelStorei(GL_UNPACK_SWAP_BYTES, state.swapBytes);
    m_gl->glPixelStorei(GL_UNPACK_LSB_FIRST, state.lsbFirst);
}

void Uploader::upload(QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format, const void* data, int rowLength,
                      int alignment)
{
    UnpackState forUpload;
    forUpload.alignment = alignment;
    forUpload.rowLength = rowLength;
    apply(forUpload);
    m_gl->glBindTexture(GL_TEXTURE_2D, texture->textureId());
    m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GLenum(format),
                          GL_UNSIGNED_BYTE, data);
    texture->generateMipMaps();
}

} // namespace TextureStorage
