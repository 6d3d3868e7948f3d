/*
 * Uploads RGBA images into a texture and draws it over a quad. refreshFrameRGBA rebuilds the
 * texture storage only when the image size changes, then sends the pixels through the mip chain
 * and adjusts the swizzle. m_lastSize ties the methods together: until the first upload makes it
 * valid, nothing is drawn, read back or extended.
 */
#include "ShaderRect.h"

#include "Logging.h"
#include "Quad.h"
#include "TextureReadback.h"
#include "TextureStorage.h"
#include "TextureSwizzle.h"

#include <QImage>
#include <QOpenGLTexture>

ShaderRect::ShaderRect(QOpenGLFunctions_3_3_Core* gl)
    : ShaderBase(gl)
    , m_VAO(0)
    , m_VBO(0)
    , m_EBO(0)
    , m_textureRGBAName(QStringLiteral("textureRGBA"))
    , m_mipChain(QOpenGLTexture::RGBA)
    , m_textureBytes(QImage::Format_RGBA8888)
{
}

ShaderRect::~ShaderRect()
{
    // Runs before ~ShaderBase releases the textures and the program, so the context must stay
    // current through both.
    Quad::destroy(m_gl, m_VAO, m_VBO, m_EBO);
}

GLuint ShaderRect::initShape()
{
    return Quad::create(m_gl, m_VAO, m_VBO, m_EBO);
}

bool ShaderRect::initTextures()
{
    // On a fresh renderer the lowest free unit is 0, the one setViewportSize looks up.
    if (createTexture(m_textureRGBAName, -1) < 0) {
        OGW_ERROR("RGBA着色器创建纹理失败!");
        return false;
    }
    return true;
}

void ShaderRect::drawShape()
{
    if (m_lastSize.isValid())
        Quad::draw(m_gl, m_VAO);
}

bool ShaderRect::refreshFrameRGBA(const QImage& image, int textureUnit)
{
    if (image.isNull()) {
        OGW_WARN("Image is null");
        return false;
    }
    QOpenGLTexture* texture = m_mapTexture.value(textureUnit).second;
    if (!texture) {
        OGW_ERROR("错误的纹理编号:{}", textureUnit);
        return false;
    }
    // m_lastSize starts out invalid, so the first image always counts as resized. The checks up to
    // the pixel access come before any change to the texture, so a refused image leaves the last
    // picture showing.
    const bool resized = image.size() != m_lastSize;
    if (resized && !TextureStorage::fitsMaxSize(m_gl, image.width(), image.height()))
        return false;
    const RgbaSource::Pixels pixels = m_source.pixels(image);
    if (!pixels.data) {
        OGW_ERROR("Image of {}x{} is too large to upload", image.width(), image.height());
        return false;
    }
    if (resized) {
        TextureStorage::reallocate(texture, image.width(), image.height(), QOpenGLTexture::RGBA8_UNorm);
        m_lastSize = image.size();
    }

    // m_gl cannot be null here: without a table createTexture registers nothing, and the lookup
    // above has already failed.
    TextureStorage::Uploader uploader(*m_gl);
    m_mipChain.upload(uploader, texture, static_cast<const uchar*>(pixels.data), pixels.rowLength, 4, m_viewportSize);
    // Rebuilt storage starts from GL's identity swizzle. Setting the mask
    // again when nothing changed still costs Mesa an allocation at every draw.
    if (resized || pixels.bytes != m_textureBytes)
        TextureSwizzle::present(*m_gl, texture, pixels.bytes);
    m_textureBytes = pixels.bytes;

    printGLerror("ShaderRect::refreshFrame");
    return true;
}

QImage ShaderRect::currentFrame(int textureUnit) const
{
    QOpenGLTexture* texture = m_mapTexture.value(textureUnit).second;
    if (!texture || !m_lastSize.isValid())
        return QImage();
    // These formats take 4 bytes per pixel, so QImage's 32-bit row alignment adds no padding and
    // the tightly packed readback fits: 5 pixels make a row of 20 bytes. If the allocation fails,
    // bits() is null and readLevel0 returns false.
    QImage frame(m_lastSize, m_textureBytes);
    if (!TextureReadback::readLevel0(m_gl, texture, QOpenGLTexture::RGBA, frame.bits()))
        return QImage();
    return frame;
}

void ShaderRect::setViewportSize(QSize size)
{
    // Stored even before the first frame, since the next upload passes it to the mip chain.
    m_viewportSize = size;
    // The widget shows what RGBA frames reach unit 0.
    QOpenGLTexture* texture = m_mapTexture.value(0).second;
    if (texture && m_lastSize.isValid())
        m_mipChain.extend(*m_gl, texture, size);
}
