#pragma once

#include "MipChain.h"
#include "RgbaSource.h"
#include "ShaderBase.h"

#include <QImage>
#include <QSize>
#include <QString>

// Shows one RGBA frame: a single RGBA8 texture, sampled by "textureRGBA",
// over the full-viewport quad. RGB32 and ARGB32 rows go up in their own byte
// order, which the texture's swizzle presents as R, G, B, A.
class ShaderRect : public ShaderBase
{
public:
    // GL calls go through `gl`, the widget's table (ShaderBase).
    explicit ShaderRect(QOpenGLFunctions_3_3_Core* gl);
    ~ShaderRect() override;

    GLuint initShape() override;
    bool initTextures() override;
    // Draws nothing until a frame has been uploaded, so an empty texture never reaches the screen.
    void drawShape() override;

    // Uploads `image` into the texture registered under `textureUnit`, which
    // then shows what the image's conversion to RGBA8888 holds. Formats
    // RgbaSource does not take are read as RGBA8888 rows. Any row stride is
    // honoured.
    bool refreshFrameRGBA(const QImage& image, int textureUnit);
    // What the texture under `textureUnit` holds now, as an image of the
    // format its bytes are in (RGBA8888, RGB32 or ARGB32), which uploaded
    // again shows the same picture; null before the first frame, or when the
    // image cannot be allocated.
    QImage currentFrame(int textureUnit) const;
    // The size in pixels the texture is drawn at, which decides the mipmap
    // levels it gets; builds those the current picture now lacks.
    void setViewportSize(QSize size);

private:
    GLuint m_VAO;
    GLuint m_VBO;
    GLuint m_EBO;
    QSize m_lastSize;
    const QString m_textureRGBAName;
    RgbaSource m_source;
    MipChain m_mipChain;
    QSize m_viewportSize;
    // The QImage format whose bytes the texture holds.
    QImage::Format m_textureBytes;

    friend class RendererTestAccess;
};
