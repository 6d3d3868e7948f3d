#pragma once

#include <QOpenGLTexture>

class QOpenGLFunctions;

// Storage and upload steps shared by the renderers. All act on the current context.
namespace TextureStorage {

// False, with an error record, when a width x height frame cannot be held by
// one texture of the current context.
bool fitsMaxSize(int width, int height);

// Gives the texture fresh storage of width x height in `format` on a new GL
// object. The wrap mode and filters it was set up with survive the rebuild.
void reallocate(QOpenGLTexture* texture, int width, int height, QOpenGLTexture::TextureFormat format);

// Uploads frame data with an unpack state of its own. The context's unpack
// state and 2D texture binding are read once when it is made and put back
// when it goes, so neither the caller's nor Qt's settings leak into an upload
// or out of it, however many planes go up in between.
class Uploader
{
public:
    Uploader();
    ~Uploader();

    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // Replaces level 0 with `data`: rows of `rowLength` pixels, each row
    // starting on an `alignment`-byte boundary, top row first; then
    // regenerates mipmaps.
    void upload(QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format, const void* data, int rowLength,
                int alignment);

private:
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
    };
    void apply(const UnpackState& state) const;

    QOpenGLFunctions* m_gl;
    UnpackState m_saved;
    GLint m_savedTexture;
};

} // namespace TextureStorage
