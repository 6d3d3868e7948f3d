#pragma once

#include "MipChain.h"
#include "ShaderBase.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QSize>
#include <QString>

class QImage;

// Shows planar YUV 4:2:0 frames: three R8 textures (Y at units 0, U at 1,
// V at 2) over the full-viewport quad; the fragment program turns them into RGB.
class ShaderYUV420 : public ShaderBase
{
public:
    // GL calls go through `gl`, the widget's table (ShaderBase).
    explicit ShaderYUV420(QOpenGLFunctions_3_3_Core* gl);
    ~ShaderYUV420() override;

    GLuint initShape() override;
    bool initTextures() override;
    // Draws nothing until a frame has been uploaded, so empty planes never reach the screen.
    void drawShape() override;

    // Uploads the three planes; refuses a frame whose planes are shorter than
    // its size needs, or that is too small to have chroma samples.
    bool refreshFrameYUV420(const Image_YUV420P& yuvData);
    // Converts `image` (any format) into this renderer's own frame and shows
    // it; the result is the upload's. `textureUnit` is not used.
    bool refreshFrameRGBA(const QImage& image, int textureUnit);
    // What the three textures hold now, read back as a frame of the
    // rounded-down layout; an empty frame before the first one, or when a
    // plane is more than a QByteArray holds.
    Image_YUV420P currentFrame() const;
    // The size in pixels the planes are drawn at, which decides the mipmap
    // levels each gets; builds those the current picture now lacks.
    void setViewportSize(QSize size);

private:
    bool convertRGBAToYUV420(const QImage& image, Image_YUV420P& yuvData);

    GLuint m_VAO;
    GLuint m_VBO;
    GLuint m_EBO;
    Image_YUV420P m_yuvData;
    QSize m_lastYUVSize;
    const QString m_textureYName;
    const QString m_textureUName;
    const QString m_textureVName;
    // One per plane, in unit order.
    MipChain m_mipChains[3];
    QSize m_viewportSize;

    friend class RendererTestAccess;
};
