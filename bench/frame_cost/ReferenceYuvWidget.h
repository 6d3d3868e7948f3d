#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QSize>

#include <vector>

struct Image_YUV420P;

// The plain QOpenGLWidget way to show YUV 4:2:0: three R8 textures replaced
// with glTexSubImage2D, one full-viewport quad, the colour conversion in the
// fragment program (the same full-range BT.601 as the library's), with one of
// several ways of making the planes' mipmap levels.
class ReferenceYuvWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
public:
    enum class Mipmaps {
        // One level, sampled with GL_LINEAR: what drivers show when nothing is generated.
        None,
        // glGenerateMipmap over every level, per frame.
        GlAll,
        // glGenerateMipmap over the levels the widget's size reads alone.
        GlNeeded,
        // The CPU box filter over every level, uploaded level by level.
        CpuAll,
        // The CPU box filter over the levels the widget's size reads alone: the library's way.
        CpuNeeded,
    };

    ReferenceYuvWidget(QSize frameSize, Mipmaps mipmaps);
    ~ReferenceYuvWidget() override;

    // Replaces the three planes; call after the widget has been shown.
    void upload(const Image_YUV420P& frame);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    QSize planeSize(int plane) const;
    void createPlaneTexture(int plane);
    // Levels 1 to `levels` of the bound plane texture from its level 0 bytes.
    void uploadBoxFilteredLevels(int plane, const uchar* level0, int levels);

    QSize m_frameSize;
    Mipmaps m_mipmaps;
    QOpenGLShaderProgram m_program;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_textures[3] = {};
    int m_levels[3] = {};
    std::vector<uchar> m_scratch;
};
