#pragma once

#include <QImage>

class QOpenGLFunctions_3_3_Core;
class QOpenGLTexture;

namespace TextureSwizzle {

// Makes the sampler present `texture`, whose rows hold the bytes of a QImage
// of format `bytes` (RGBA8888, RGB32 or ARGB32) uploaded as GL_RGBA, as R, G,
// B, A: RGB32 and ARGB32 are reordered, and RGB32 shows opaque whatever its
// unused byte holds. In the current context, that of `gl`; leaves no 2D
// texture bound.
void present(QOpenGLFunctions_3_3_Core& gl, QOpenGLTexture* texture, QImage::Format bytes);

} // namespace TextureSwizzle
