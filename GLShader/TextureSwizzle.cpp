#include "TextureSwizzle.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLTexture>

#include <array>

namespace TextureSwizzle {
namespace {

using Mask = std::array<GLint, 4>;

// The texture channel that holds each of R, G, B, A. QImage's 32-bit formats
// are native-endian 0xAARRGGBB words, so the bytes in memory are B, G, R, A
// on a little-endian machine and A, R, G, B on a big-endian one.
Mask maskFor(QImage::Format bytes)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr Mask argb32 = { GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA };
#else
    constexpr Mask argb32 = { GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED };
#endif
    switch (bytes) {
    case QImage::Format_ARGB32:
        return argb32;
    case QImage::Format_RGB32:
        return { argb32[0], argb32[1], argb32[2], GL_ONE };
    default:
        return { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA };
    }
}

} // namespace

void present(QOpenGLFunctions_3_3_Core& gl, QOpenGLTexture* texture, QImage::Format bytes)
{
    const Mask mask = maskFor(bytes);
    gl.glBindTexture(GL_TEXTURE_2D, texture->textureId());
    gl.glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, mask.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace TextureSwizzle
