/*
 * Reads a texture's top mipmap level into client memory, saving the GL state it must change and
 * putting it back afterwards.
 */
#include "TextureReadback.h"

#include <QOpenGLFunctions_3_3_Core>

namespace TextureReadback {

bool readLevel0(QOpenGLFunctions_3_3_Core* gl, QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format,
                void* destination)
{
    // Without a pack buffer bound, GL writes straight through the pointer.
    if (!gl || !destination)
        return false;
    GLint alignment = 4;
    GLint rowLength = 0;
    GLint packBuffer = 0;
    GLint boundTexture = 0;
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl->glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    gl->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);

    // With the default alignment of 4, a 5-byte row would be padded to 8 bytes and overrun a
    // tightly sized buffer.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl->glBindTexture(GL_TEXTURE_2D, texture->textureId());
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GLenum(format), GL_UNSIGNED_BYTE, destination);

    // The queries above must precede the changes, as these calls restore what they returned.
    gl->glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return true;
}

} // namespace TextureReadback
