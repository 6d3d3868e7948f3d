#include "PlayerGLWidget.h"

#include "GLShader/GLFunctions.h"
#include "GLShader/Logging.h"
#include "GLShader/ShaderRect.h"
#include "GLShader/ShaderYUV420.h"
#include "CurrentContextKeeper.h"
#include "WidgetContextScope.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

constexpr GLfloat clearRed = 0.1f;
constexpr GLfloat clearGreen = 0.3f;
constexpr GLfloat clearBlue = 0.3f;
constexpr GLfloat clearAlpha = 1.0f;

// A renderer whose sources do not load stays installed and reports its own
// failures from then on.
void buildRenderer(ShaderBase* renderer, const QString& vertexShaderFile, const QString& fragmentShaderFile)
{
    renderer->initShape();
    if (renderer->loadShaderCode(vertexShaderFile, fragmentShaderFile)) {
        renderer->compileShader();
        renderer->initTextures();
    } else {
        OGW_ERROR("加载着色器代码失败");
    }
}

// For formats of the same layout (RGBX8888 to RGBA8888, RGB32 to ARGB32)
// QImage::convertToFormat copies whole source rows into the new image, so a
// source whose rows are longer than Qt's own (foreign memory with padding)
// overruns the new image's last row. Such a source is first copied into
// Qt's row length.
QImage toRgba8888(const QImage& image)
{
    const qsizetype qtStride = (qsizetype(image.width()) * image.depth() + 31) / 32 * 4;
    const QImage source = image.bytesPerLine() > qtStride ? image.copy() : image;
    return source.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

PlayerGLWidget::PlayerGLWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , m_isInit(false)
    , m_shaderCurr(nullptr)
    , m_shaderRGBA(nullptr)
    , m_shaderYUV420(nullptr)
{
}

PlayerGLWidget::~PlayerGLWidget()
{
    releaseRenderers();
    handBackContextWhenDestroyed(this);
}

void PlayerGLWidget::initializeGL()
{
    OGW_DEBUG("编译着色器...");
    // The widget's own table, for this context; the renderers get it too.
    m_isInit = GL33::resolve(*this);
    if (!m_isInit) {
        const QSurfaceFormat format = context()->format();
        OGW_ERROR("OpenGL 3.3 core is not available (the context offers {}.{}): no frame will be shown",
                  format.majorVersion(), format.minorVersion());
        return;
    }

    initShaderRGBA();
    initShaderYUV420();
    OGW_DEBUG("着色器编译完成");
    // Before the kept pictures go up, so that they get the levels this size needs.
    setViewportSize(width(), height());
    // After a re-created context the picture carries on where it was.
    m_shaderCurr = m_pictures.restore(*m_shaderRGBA, *m_shaderYUV420);

    // Qt replaces the context when the widget moves to another window; the
    // renderers' objects must go while the old context still exists.
    m_contextTeardown = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                                [this] { contextAboutToBeDestroyed(); }, Qt::DirectConnection);
}

void PlayerGLWidget::initShaderRGBA()
{
    m_shaderRGBA = new ShaderRect(this);
    buildRenderer(m_shaderRGBA, QStringLiteral(":/shaderCode/vertexShaderRGBA.glsl"),
                  QStringLiteral(":/shaderCode/fragmentShaderRGBA.glsl"));
}

void PlayerGLWidget::initShaderYUV420()
{
    m_shaderYUV420 = new ShaderYUV420(this);
    buildRenderer(m_shaderYUV420, QStringLiteral(":/shaderCode/vertexShaderYUV420.glsl"),
                  QStringLiteral(":/shaderCode/fragmentShaderYUV420.glsl"));
}

void PlayerGLWidget::resizeGL(int w, int h)
{
    if (!m_isInit)
        return;
    glViewport(0, 0, w, h);
    setViewportSize(w, h);
}

void PlayerGLWidget::setViewportSize(int w, int h)
{
    if (!acceptsFrames())
        return;
    // The framebuffer Qt gives the widget has this many pixels.
    const QSize size = QSize(w, h) * devicePixelRatioF();
    m_shaderRGBA->setViewportSize(size);
    m_shaderYUV420->setViewportSize(size);
}

void PlayerGLWidget::paintGL()
{
    if (!m_isInit) {
        // Without a 3.3 core table only the context's basic functions exist.
        QOpenGLFunctions* basic = context()->functions();
        basic->glClearColor(clearRed, clearGreen, clearBlue, clearAlpha);
        basic->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClearColor(clearRed, clearGreen, clearBlue, clearAlpha);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_shaderCurr) {
        m_shaderCurr->useShader();
        m_shaderCurr->drawShape();
    }
}

bool PlayerGLWidget::acceptsFrames() const
{
    return m_isInit && m_shaderRGBA && m_shaderYUV420;
}

template <typename Upload>
void PlayerGLWidget::uploadAndShow(ShaderBase* renderer, Upload upload)
{
    WidgetContextScope scope(this);
    if (!scope.isCurrent())
        return;
    // The renderer's verdict is not ours to act on: one that refused the
    // frame keeps its textures, and the widget shows what they last received.
    upload();
    m_shaderCurr = renderer;
    update();
}

void PlayerGLWidget::showOneRGBAImage(const QImage& image)
{
    if (!acceptsFrames()) {
        OGW_WARN("OpenGLWidget未初始化");
        return;
    }
    uploadAndShow(m_shaderRGBA, [&] {
        if (RgbaSource::takes(image.format())) {
            m_shaderRGBA->refreshFrameRGBA(image, 0);
        } else {
            const QImage imageRGBA = toRgba8888(image);
            m_shaderRGBA->refreshFrameRGBA(imageRGBA, 0);
        }
    });
}

void PlayerGLWidget::showOneYUV420Image(const Image_YUV420P& yuvData)
{
    if (!acceptsFrames()) {
        OGW_WARN("OpenGLWidget未初始化");
        return;
    }
    if (!yuvData.isValid()) {
        OGW_WARN("YUV420数据无效");
        return;
    }
    uploadAndShow(m_shaderYUV420, [&] { m_shaderYUV420->refreshFrameYUV420(yuvData); });
}

void PlayerGLWidget::testShowYUV420Image(const QImage& image)
{
    if (!acceptsFrames()) {
        OGW_WARN("OpenGLWidget未初始化");
        return;
    }
    uploadAndShow(m_shaderYUV420, [&] { m_shaderYUV420->refreshFrameRGBA(image, 0); });
}

void PlayerGLWidget::contextAboutToBeDestroyed()
{
    if (m_shaderRGBA && m_shaderYUV420) {
        WidgetContextScope scope(this);
        if (scope.isCurrent())
            m_pictures.keep(*m_shaderRGBA, *m_shaderYUV420, m_shaderCurr);
    }
    releaseRenderers();
}

void PlayerGLWidget::releaseRenderers()
{
    if (!m_shaderRGBA && !m_shaderYUV420)
        return;
    {
        WidgetContextScope scope(this);
        // Without our context current no context is, and the GL calls the
        // renderers make through the table reach none.
        delete m_shaderRGBA;
        m_shaderRGBA = nullptr;
        delete m_shaderYUV420;
        m_shaderYUV420 = nullptr;
    }
    m_shaderCurr = nullptr;
    disconnect(m_contextTeardown);
}
