#pragma once

#include <QOpenGLTexture>
#include <QSize>

class QOpenGLFunctions_3_3_Core;

// Storage and upload steps shared by the renderers. All act on the current
// context, which offers OpenGL 3.3 core; those that make GL calls of their
// own make them through the renderer's table.
namespace TextureStorage {

// False, with an error record, when a width x height frame cannot be held by
// one texture of the current context (nor by any, without a table).
bool fitsMaxSize(QOpenGLFunctions_3_3_Core* gl, int width, int height);

// Gives the texture fresh storage of width x height in `format` on a new GL
// object, with room for every mipmap level (storage levels are fixed when it
// is allocated). The wrap mode and filters it was set up with survive the rebuild.
void reallocate(QOpenGLTexture* texture, int width, int height, QOpenGLTexture::TextureFormat format);

// Uploads frame data with an unpack state of its own. Every unpack parameter
// an upload depends on is set when it is made, whatever the context held
// (a host may have made the widget's context current and changed them), and
// GL's defaults and no 2D texture are left behind when it goes. Nothing is
// read back: the renderers' context is current only inside the library's own
// scopes, where nothing but the library sets this state.
class Uploader
{
public:
    explicit Uploader(QOpenGLFunctions_3_3_Core& gl);
    ~Uploader();

    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // Replaces `level`, of `size`, with `data`: rows of `rowLength` pixels,
    // each row starting on an `alignment`-byte boundary, top row first.
    void upload(QOpenGLTexture* texture, int level, QSize size, QOpenGLTexture::PixelFormat format, const void* data,
                int rowLength, int alignment);
    // Lets sampling read levels 0 to `level` of the texture and no others,
    // trilinearly.
    void readLevelsUpTo(QOpenGLTexture* texture, int level);
    // Lets sampling read `level` of the texture alone, bilinearly.
    void readOneLevel(QOpenGLTexture* texture, int level);

private:
    void setUnpack(GLint alignment, GLint rowLength);
    void setLevels(QOpenGLTexture* texture, int first, int last, GLint minificationFilter);

    QOpenGLFunctions_3_3_Core& m_gl;
};

} // namespace TextureStorage
