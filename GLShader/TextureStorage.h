#pragma once

#include <QOpenGLTexture>

// Storage and upload steps shared by the renderers. All act on the current context.
namespace TextureStorage {

// False, with an error record, when a width x height frame cannot be held by
// one texture of the current context.
bool fitsMaxSize(int width, int height);

// Gives the texture fresh storage of width x height in `format` on a new GL
// object. The wrap mode and filters it was set up with survive the rebuild.
void reallocate(QOpenGLTexture* texture, int width, int height, QOpenGLTexture::TextureFormat format);

// Replaces level 0 with `data`: rows of `rowLength` pixels, each row starting
// on an `alignment`-byte boundary, top row first; then regenerates mipmaps.
// The unpack state is set for this upload alone, so neither the caller's nor
// Qt's settings leak into it or out of it.
void upload(QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format, const void* data, int rowLength,
            int alignment);

} // namespace TextureStorage
