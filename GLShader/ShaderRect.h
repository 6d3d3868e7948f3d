#pragma once

#include "MipChain.h"
#include "RgbaSource.h"
#include "ShaderBase.h"

#include <QSize>
#include <QString>

class QImage;

// Shows one RGBA frame: a single RGBA8 texture, sampled by "textureRGBA",
// over the full-viewport quad.
class ShaderRect : public ShaderBase
{
public:
    ShaderRect();
    ~ShaderRect() override;

    GLuint initShape() override;
    bool initTextures() override;
    // Draws nothing until a frame has been uploaded, so an empty texture never reaches the screen.
    void drawShape() override;

    // Uploads `image` into the texture registered under `textureUnit`, which
    // then holds what the image's conversion to RGBA8888 holds. Formats
    // RgbaSource does not take are read as RGBA8888 rows. Any row stride is
    // honoured.
    bool refreshFrameRGBA(const QImage& image, int textureUnit);
    // What the texture under `textureUnit` holds now, read back as RGBA8888;
    // null before the first frame.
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

    friend class RendererTestAccess;
};
