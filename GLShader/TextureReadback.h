#pragma once

#include <QOpenGLTexture>

class QOpenGLFunctions_3_3_Core;

namespace TextureReadback {

// Copies level 0 of `texture`, in the current context (that of `gl`), into
// `destination` as tightly packed rows of `format` bytes, top row first:
// width x height x the format's bytes per pixel. The context's pack state and
// 2D texture binding are left as they were. False (nothing written) without a
// table or with a null `destination` (an image or buffer that could not be allocated).
bool readLevel0(QOpenGLFunctions_3_3_Core* gl, QOpenGLTexture* texture, QOpenGLTexture::PixelFormat format,
                void* destination);

} // namespace TextureReadback
