#include "TextureStorage.h"

#include "Logging.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace TextureStorage {
namespace {

// The whole unpack state that QOpenGLTexture::setData sets and restores
// around an upload with transfer options. Held and applied here directly:
// QOpenGLPixelTransferOptions allocates on the heap each time it is made, and
// setData makes two per upload.
struct UnpackState
{
    GLint alignment = 4;
    GLint rowLength = 0;
    GLint skipRows = 0;
    GLint skipPixels = 0;
    GLint imageHeight = 0;
    GLint skipImages = 0;
    GLint swapBytes = GL_FALSE;
    GLint lsbFirst = GL_FALSE;

    static UnpackState read(QOpenGLFunctions* gl)
    {
        UnpackState state;
        gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &state.alignment);
        gl->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &state.rowLength);
        gl->glGetIntegerv(GL_UNPACK_SKIP_ROWS, &state.skipRows);
        gl->glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &state.skipPixels);
        gl->glGetIntegerv(GL_UNPACK_IMAGE_HEIGHT, &state.imageHeight);
        gl->glGetIntegerv(GL_UNPACK_SKIP_IMAGES, &state.skipImages);
        gl->glGetIntegerv(GL_UNPACK_SWAP_BYTES, &state.swapBytes);
        gl->glGetIntegerv(GL_UNPACK_LSB_FIRST, &state.lsbFirst);
        return state;
    }

    void apply(QOpenGLFunctions* gl) const
    {
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
        gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
        gl->glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
        gl->glPixelStorei(GL_UNPACK_SKIP_IMAGES, skipImages);
        gl->glPixelStorei(GL_UNPACK_SWAP_BYTES, swapBytes);
        gl->glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
    }
};

} // namespace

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

void upload(QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format, const void* data, int rowLength,
            int alignment)
{
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    const UnpackState previous = UnpackState::read(gl);
    GLint previousTexture = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    UnpackState forUpload;
    forUpload.alignment = alignment;
    forUpload.rowLength = rowLength;
    forUpload.apply(gl);
    gl->glBindTexture(GL_TEXTURE_2D, texture->textureId());
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GLenum(format),
                        GL_UNSIGNED_BYTE, data);
    gl->glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    previous.apply(gl);

    texture->generateMipMaps();
}

} // namespace TextureStorage
