#pragma once

#include "PictureKeeper.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QMetaObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWidget>

class QImage;
class ShaderBase;
class ShaderRect;
class ShaderYUV420;

// The display surface. Builds one RGBA and one YUV 4:2:0 renderer when its
// context is initialised, uploads every accepted frame at once in its own
// context, and on each repaint draws with the renderer that got the last frame.
// The widget is the OpenGL 3.3 core function table the library reaches GL
// through, its own and its renderers' (GLShader/GLFunctions.h). GUI thread only.
class PlayerGLWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
    Q_OBJECT

public:
    explicit PlayerGLWidget(QWidget* parent);
    ~PlayerGLWidget() override;

    // Any QImage format; converted to RGBA8888 first where it has another.
    void showOneRGBAImage(const QImage& image);
    void showOneYUV420Image(const Image_YUV420P& yuvData);
    // Shows an RGBA image through the YUV renderer, converted on the CPU.
    void testShowYUV420Image(const QImage& image);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void initShaderRGBA();
    void initShaderYUV420();
    // Tells both renderers the size in device pixels they draw at.
    void setViewportSize(int w, int h);
    // True while renderers of a live 3.3 core context exist; logs the refusal otherwise.
    bool acceptsFrames() const;
    // Runs `upload` with the widget's context current, then makes `renderer`
    // the one that paints and schedules a repaint, whether or not it took the frame.
    template <typename Upload>
    void uploadAndShow(ShaderBase* renderer, Upload upload);
    // Keeps both pictures for the next context, then releases the renderers.
    void contextAboutToBeDestroyed();
    // Releases both renderers in the context they were made in. Runs from the
    // destructor and when Qt is about to destroy the context; idempotent.
    void releaseRenderers();

    bool m_isInit;
    ShaderBase* m_shaderCurr;
    ShaderRect* m_shaderRGBA;
    ShaderYUV420* m_shaderYUV420;
    QMetaObject::Connection m_contextTeardown;
    PictureKeeper m_pictures;

    friend class PlayerGLWidgetTestAccess;
};
