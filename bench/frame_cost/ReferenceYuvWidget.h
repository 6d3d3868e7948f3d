#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QSize>

struct Image_YUV420P;

// The plain QOpenGLWidget way to show YUV 4:2:0: three R8 textures replaced
// with glTexSubImage2D, one full-viewport quad, the colour conversion in the
// fragment program (the same full-range BT.601 as the library's).
class ReferenceYuvWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
public:
    explicit ReferenceYuvWidget(QSize frameSize);
    ~ReferenceYuvWidget() override;

    // Replaces the three planes; call after the widget has been shown.
    void upload(const Image_YUV420P& frame);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void createPlaneTexture(int plane, QSize size);

    QSize m_frameSize;
    QOpenGLShaderProgram m_program;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_textures[3] = {};
};
