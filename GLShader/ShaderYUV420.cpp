/*
 * Uploads the Y, U and V planes of a frame into three single-channel textures and draws them over
 * a quad. Both refresh methods end in refreshFrameYUV420, which checks the frame, rebuilds the
 * storage when the size changes and uploads each plane through its own mip chain; an RGBA image is
 * first converted into m_yuvData. m_lastYUVSize stays invalid until the first storage is built,
 * and until then drawing, readback and mipmap extension do nothing.
 */
#include "ShaderYUV420.h"

#include "ByteArrayLimit.h"
#include "Logging.h"
#include "Quad.h"
#include "RgbaToYuv420.h"
#include "TextureReadback.h"
#include "TextureStorage.h"

#include <QImage>
#include <QOpenGLTexture>

namespace {

// These numbers serve both as texture units and as indexes into m_mipChains, so they must stay
// within 0 to 2.
constexpr int unitY = 0;
constexpr int unitU = 1;
constexpr int unitV = 2;

bool planeHolds(const QByteArray& plane, const char* name, qint64 needed)
{
    // A longer plane is accepted and its tail ignored, which lets chroma planes of the rounded-up
    // layout pass.
    if (plane.size() < needed) {
        OGW_ERROR("YUV420 {} plane holds {} bytes, {} needed", name, plane.size(), needed);
        return false;
    }
    return true;
}

// FFmpeg, libyuv and most decoders size the chroma planes of an odd frame
// rounded up, ((w + 1) / 2) x ((h + 1) / 2): one unshown sample ends each
// row. Planes of exactly that size are read with that row length; any other
// length is read as the rounded-down layout.
int chromaRowLength(const Image_YUV420P& frame)
{
    // For a 5 x 5 frame the rounded-up plane is 3 x 3 = 9 bytes and the rounded-down one 2 x 2 =
    // 4. Two planes of exactly 9 bytes give row length 3, so the 2 x 2 texture takes samples 0, 1
    // and 3, 4; other lengths give 2. For even sizes both layouts agree and the plain half width
    // is used.
    const qint64 roundedUpWidth = (qint64(frame.width) + 1) / 2;
    const qint64 roundedUpSize = roundedUpWidth * ((qint64(frame.height) + 1) / 2);
    const qint64 roundedDownSize = qint64(frame.width / 2) * (frame.height / 2);
    const bool roundedUp = roundedUpSize != roundedDownSize && frame.uData.size() == roundedUpSize
        && frame.vData.size() == roundedUpSize;
    return int(roundedUp ? roundedUpWidth : frame.width / 2);
}

} // namespace

ShaderYUV420::ShaderYUV420(QOpenGLFunctions_3_3_Core* gl)
    : ShaderBase(gl)
    , m_VAO(0)
    , m_VBO(0)
    , m_EBO(0)
    , m_textureYName(QStringLiteral("textureY"))
    , m_textureUName(QStringLiteral("textureU"))
    , m_textureVName(QStringLiteral("textureV"))
    , m_mipChains{ MipChain(QOpenGLTexture::Red), MipChain(QOpenGLTexture::Red), MipChain(QOpenGLTexture::Red) }
{
}

ShaderYUV420::~ShaderYUV420()
{
    Quad::destroy(m_gl, m_VAO, m_VBO, m_EBO);
}

GLuint ShaderYUV420::initShape()
{
    return Quad::create(m_gl, m_VAO, m_VBO, m_EBO);
}

// The units are fixed because the upload and readback look the planes up by them. Calling this
// again finds the same names registered and keeps the textures.
bool ShaderYUV420::initTextures()
{
    if (createTexture(m_textureYName, unitY) < 0) {
        OGW_ERROR("Failed to create Y texture");
        return false;
    }
    if (createTexture(m_textureUName, unitU) < 0) {
        OGW_ERROR("Failed to create U texture");
        return false;
    }
    if (createTexture(m_textureVName, unitV) < 0) {
        OGW_ERROR("Failed to create V texture");
        return false;
    }
    return true;
}

void ShaderYUV420::drawShape()
{
    if (m_lastYUVSize.isValid())
        Quad::draw(m_gl, m_VAO);
}

bool ShaderYUV420::refreshFrameYUV420(const Image_YUV420P& yuvData)
{
    if (!yuvData.isValid()) {
        OGW_ERROR("Invalid YUV420 data");
        return false;
    }
    const int width = yuvData.width;
    const int height = yuvData.height;
    // Rounded down, so the last column or row of an odd frame has no chroma sample of its own: 5 x
    // 5 luma goes with 2 x 2 chroma.
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    // A frame narrower or lower than 2 pixels has no chroma sample to show.
    if (chromaWidth == 0 || chromaHeight == 0) {
        OGW_ERROR("YUV420 frame of {}x{} is too small: width and height must be at least 2", width, height);
        return false;
    }
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int, and the plane check
    // would compare against a wrong size.
    const qint64 chromaSize = qint64(chromaWidth) * chromaHeight;
    if (!planeHolds(yuvData.yData, "Y", qint64(width) * height) || !planeHolds(yuvData.uData, "U", chromaSize)
        || !planeHolds(yuvData.vData, "V", chromaSize))
        return false;

    QOpenGLTexture* textureY = m_mapTexture.value(unitY).second;
    QOpenGLTexture* textureU = m_mapTexture.value(unitU).second;
    QOpenGLTexture* textureV = m_mapTexture.value(unitV).second;
    if (!textureY || !textureU || !textureV) {
        OGW_ERROR("Failed to get YUV textures");
        return false;
    }

    const QSize frameSize(width, height);
    // Checking the luma size is enough, as the chroma planes are never larger. The size is
    // remembered only after all three textures are rebuilt, so the stored size and the textures
    // agree.
    if (frameSize != m_lastYUVSize) {
        if (!TextureStorage::fitsMaxSize(m_gl, width, height))
            return false;
        TextureStorage::reallocate(textureY, width, height, QOpenGLTexture::R8_UNorm);
        TextureStorage::reallocate(textureU, chromaWidth, chromaHeight, QOpenGLTexture::R8_UNorm);
        TextureStorage::reallocate(textureV, chromaWidth, chromaHeight, QOpenGLTexture::R8_UNorm);
        m_lastYUVSize = frameSize;
    }

    // Planes are tightly packed; rows of any byte length must arrive unskewed.
    {
        const int chromaRow = chromaRowLength(yuvData);
        // The block ends the uploader before printGLerror runs, so the GL calls of its destructor,
        // which unbind the texture and reset the unpack state, are covered by that check too.
        TextureStorage::Uploader uploader(*m_gl);
        const auto bytes = [](const QByteArray& plane) { return reinterpret_cast<const uchar*>(plane.constData()); };
        m_mipChains[unitY].upload(uploader, textureY, bytes(yuvData.yData), width, 1, m_viewportSize);
        m_mipChains[unitU].upload(uploader, textureU, bytes(yuvData.uData), chromaRow, 1, m_viewportSize);
        m_mipChains[unitV].upload(uploader, textureV, bytes(yuvData.vData), chromaRow, 1, m_viewportSize);
    }

    printGLerror("ShaderYUV420::refreshFrameYUV420");
    return true;
}

bool ShaderYUV420::refreshFrameRGBA(const QImage& image, int /*textureUnit*/)
{
    m_yuvData.clear();
    // The result can be ignored: a failed conversion or a null image leaves a 0 x 0 frame, which
    // refreshFrameYUV420 refuses because it has no chroma samples.
    convertRGBAToYUV420(image, m_yuvData);
    return refreshFrameYUV420(m_yuvData);
}

Image_YUV420P ShaderYUV420::currentFrame() const
{
    QOpenGLTexture* textures[] = { m_mapTexture.value(unitY).second, m_mapTexture.value(unitU).second,
                                   m_mapTexture.value(unitV).second };
    if (!textures[0] || !textures[1] || !textures[2] || !m_lastYUVSize.isValid())
        return Image_YUV420P();
    Image_YUV420P frame;
    frame.width = m_lastYUVSize.width();
    frame.height = m_lastYUVSize.height();
    QByteArray* planes[] = { &frame.yData, &frame.uData, &frame.vData };
    for (int plane = 0; plane < 3; ++plane) {
        // Sizes come from the textures themselves, so a 5 x 5 frame reads back as planes of 25, 4
        // and 4 bytes. Given to refreshFrameYUV420 again, these are read with chroma row length 2.
        // The product is formed in 64 bits so that the limit is tested before the cast to int.
        const qint64 planeBytes = qint64(textures[plane]->width()) * textures[plane]->height();
        if (planeBytes > maxByteArrayBytes)
            return Image_YUV420P();
        *planes[plane] = QByteArray(int(planeBytes), Qt::Uninitialized);
        // One failed plane discards the whole frame, so a caller never gets a partly filled one.
        if (!TextureReadback::readLevel0(m_gl, textures[plane], QOpenGLTexture::Red, planes[plane]->data()))
            return Image_YUV420P();
    }
    return frame;
}

void ShaderYUV420::setViewportSize(QSize size)
{
    // Kept even when there is no frame yet; the first upload then builds its mipmap levels for
    // this size.
    m_viewportSize = size;
    if (!m_lastYUVSize.isValid())
        return;
    for (int unit : { unitY, unitU, unitV }) {
        if (QOpenGLTexture* texture = m_mapTexture.value(unit).second)
            m_mipChains[unit].extend(*m_gl, texture, size);
    }
}

bool ShaderYUV420::convertRGBAToYUV420(const QImage& image, Image_YUV420P& yuvData)
{
    return convertRgbaToYuv420(image, yuvData);
}
