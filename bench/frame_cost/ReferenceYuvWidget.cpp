/*
 * Draws YUV 4:2:0 frames from three single-channel textures, one per plane, and converts them to
 * RGB in the fragment shader. initializeGL() allocates every texture level once, resizeGL() picks
 * how many of them each plane uses, and upload() refills those levels for each frame. paintGL()
 * only binds and draws, so an upload shows up at the next repaint. m_levels links the steps: it
 * holds each plane's highest used level, written on resize and read on upload.
 */
#include "ReferenceYuvWidget.h"

#include "GLShader/BoxFilter.h"
#include "GLShader/MipChain.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <algorithm>

namespace {

const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTexCoord;
out vec2 TexCoord;
void main()
{
    gl_Position = vec4(aPos, 0.0, 1.0);
    TexCoord = aTexCoord;
}
)";

// Chroma is stored around a midpoint, so 0.5 is subtracted before the matrix. A neutral byte of
// 128 samples as about 0.502 and leaves 0.002, which shifts each colour channel by less than one
// 8-bit step.
const char* const fragmentSource = R"(#version 330 core
in vec2 TexCoord;
out vec4 FragColor;
uniform sampler2D textureY;
uniform sampler2D textureU;
uniform sampler2D textureV;
void main()
{
    float y = texture(textureY, TexCoord).r;
    float u = texture(textureU, TexCoord).r - 0.5;
    float v = texture(textureV, TexCoord).r - 0.5;
    FragColor = vec4(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u, 1.0);
}
)";

// Triangle strip over the viewport; texture row 0 (the frame's top row) at the top.
// clang-format off
constexpr GLfloat quad[] = {
    // x     y     s     t
    -1.0f, -1.0f, 0.0f, 1.0f,
     1.0f, -1.0f, 1.0f, 1.0f,
    -1.0f,  1.0f, 0.0f, 0.0f,
     1.0f,  1.0f, 1.0f, 0.0f,
};
// clang-format on

const char* const samplerNames[3] = { "textureY", "textureU", "textureV" };

} // namespace

ReferenceYuvWidget::ReferenceYuvWidget(QSize frameSize, Mipmaps mipmaps)
    : m_frameSize(frameSize)
    , m_mipmaps(mipmaps)
{
}

ReferenceYuvWidget::~ReferenceYuvWidget()
{
    // m_vao stays 0 until initializeGL() has run; before that there are no GL objects to delete.
    if (!m_vao)
        return;
    // Outside the GL callbacks the widget's context is not current, and the deletions below need
    // it.
    makeCurrent();
    glDeleteTextures(3, m_textures);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
    m_program.removeAllShaders();
    doneCurrent();
}

void ReferenceYuvWidget::initializeGL()
{
    initializeOpenGLFunctions();
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource);
    m_program.link();
    m_program.bind();
    // Sampler i reads texture unit i, the unit on which upload() and paintGL() bind plane i. The
    // program must be bound for these calls.
    for (int plane = 0; plane < 3; ++plane)
        m_program.setUniformValue(samplerNames[plane], plane);

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // Each vertex is four floats, 16 bytes: the position at byte 0 and the texture coordinate at
    // byte 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);

    glGenTextures(3, m_textures);
    for (int plane = 0; plane < 3; ++plane)
        createPlaneTexture(plane);
}

QSize ReferenceYuvWidget::planeSize(int plane) const
{
    // Chroma has half the resolution both ways: a 1920x1080 frame has 960x540 U and V planes.
    return plane == 0 ? m_frameSize : m_frameSize / 2;
}

void ReferenceYuvWidget::createPlaneTexture(int plane)
{
    glActiveTexture(GL_TEXTURE0 + plane);
    glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    const bool mipmapped = m_mipmaps != Mipmaps::None;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const QSize size = planeSize(plane);
    const int levels = mipmapped ? MipChain::levelCount(size) : 1;
    // Storage for the whole chain is allocated here, so later uploads can use glTexSubImage2D at
    // any level. A side stops at 1: level 9 of a 640x360 plane is 1x1, although 360 >> 9 is 0.
    for (int level = 0; level < levels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, std::max(1, size.width() >> level),
                     std::max(1, size.height() >> level), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // With a mipmapping filter, a texture lacking any level up to its maximum is incomplete and
    // does not sample properly, so the maximum must match what was allocated.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

// Chooses the highest level per plane, counting the widget in device pixels because that is what
// decides how far a plane is scaled down. Each plane is judged by its own size, so chroma may need
// fewer levels than luma.
void ReferenceYuvWidget::resizeGL(int w, int h)
{
    const QSize shown = QSize(w, h) * devicePixelRatioF();
    for (int plane = 0; plane < 3; ++plane) {
        const QSize size = planeSize(plane);
        switch (m_mipmaps) {
        case Mipmaps::None:
            m_levels[plane] = 0;
            break;
        case Mipmaps::GlAll:
        case Mipmaps::CpuAll:
            // Level 0 is part of the count, so the last index is one less.
            m_levels[plane] = MipChain::levelCount(size) - 1;
            break;
        case Mipmaps::GlNeeded:
        case Mipmaps::CpuNeeded:
            m_levels[plane] = MipChain::levelsNeeded(size, shown);
            break;
        }
        if (m_mipmaps != Mipmaps::None) {
            glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
            // Keeps sampling within the levels that upload() refreshes; a higher one would hold
            // stale or undefined texels. It also bounds what glGenerateMipmap writes.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, m_levels[plane]);
        }
    }
}

// Builds each level from the one before it and packs the results one after another in m_scratch.
// Each level has about a quarter of the previous one's bytes, so together they come to about a
// third of level 0: for 1920x1080 that is roughly 691,000 bytes, within the 1,036,816 reserved.
void ReferenceYuvWidget::uploadBoxFilteredLevels(int plane, const uchar* level0, int levels)
{
    QSize size = planeSize(plane);
    // Must come before data() is taken, since growing the vector can move its storage.
    m_scratch.resize(std::size_t(size.width()) * size.height() / 2 + 16);
    const uchar* source = level0;
    uchar* destination = m_scratch.data();
    for (int level = 1; level <= levels; ++level) {
        BoxFilter::halve(source, size, size.width(), 1, destination);
        size = BoxFilter::halvedSize(size);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, size.width(), size.height(), GL_RED, GL_UNSIGNED_BYTE,
                        destination);
        // The level just written is the next one's source, so the destination moves past it rather
        // than overwriting it.
        source = destination;
        destination += std::size_t(size.width()) * size.height();
    }
}

void ReferenceYuvWidget::upload(const Image_YUV420P& frame)
{
    makeCurrent();
    // Plane rows are tightly packed, while GL assumes rows padded to 4 bytes by default. A
    // 321-byte chroma row would otherwise be read as 324 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const QByteArray* planes[3] = { &frame.yData, &frame.uData, &frame.vData };
    for (int plane = 0; plane < 3; ++plane) {
        const QSize size = planeSize(plane);
        const auto* level0 = reinterpret_cast<const uchar*>(planes[plane]->constData());
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_RED, GL_UNSIGNED_BYTE, level0);
        if (m_levels[plane] == 0)
            continue;
        // One call serves both modes: it fills levels 1 up to the GL_TEXTURE_MAX_LEVEL that
        // resizeGL() set.
        if (m_mipmaps == Mipmaps::GlAll || m_mipmaps == Mipmaps::GlNeeded)
            glGenerateMipmap(GL_TEXTURE_2D);
        else
            uploadBoxFilteredLevels(plane, level0, m_levels[plane]);
    }
    doneCurrent();
}

void ReferenceYuvWidget::paintGL()
{
    m_program.bind();
    for (int plane = 0; plane < 3; ++plane) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    }
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}
