#include "TextureStorage.h"

#include "Logging.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPixelTransferOptions>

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

void upload(QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format, const void* data, int rowLength,
            int alignment)
{
    QOpenGLPixelTransferOptions options;
    options.setAlignment(alignment);
    options.setRowLength(rowLength);
    texture->setData(format, QOpenGLTexture::UInt8, data, &options);
    texture->generateMipMaps();
}

} // namespace TextureStorage
