/*
 * Gives tests a GL context of their own, ways to show, move and grab a widget, and ways to build a
 * renderer and read back what it draws. OffscreenGL makes its context current on construction, and
 * the renderer helpers work in whichever context is current. A renderer goes through
 * buildRenderer() first, then drawToImage() or drawToRgba8888(), which share drawAndRead() and
 * differ in the readback. pixelNear() then checks the resulting image, often against clearColour()
 * or a solid colour.
 */
#include "GLTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include "GLShader/GLFunctions.h"
#include "GLShader/ShaderBase.h"
#include <QOpenGLWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Qt's default of 5 s for a window to be shown is short for a heavily loaded machine.
constexpr int exposeTimeoutMilliseconds = 30000;

} // namespace

OffscreenGL::OffscreenGL()
{
    m_surface.setFormat(QSurfaceFormat::defaultFormat());
    m_surface.create();
    m_context.setFormat(QSurfaceFormat::defaultFormat());
    // Null unless the application shares its contexts.
    m_context.setShareContext(QOpenGLContext::globalShareContext());
    m_context.create();
    makeCurrent();
    // Resolving needs the context current, hence after makeCurrent(); the result decides whether
    // functions() returns the table or null.
    m_tableResolved = GL33::resolve(m_table);
}

OffscreenGL::~OffscreenGL()
{
    // If a test has since made another context current, that one is left alone.
    if (QOpenGLContext::currentContext() == &m_context)
        m_context.doneCurrent();
}

bool OffscreenGL::isValid() const
{
    return m_context.isValid() && m_surface.isValid();
}

void OffscreenGL::makeCurrent()
{
    m_context.makeCurrent(&m_surface);
}

int OffscreenGL::drainErrors()
{
    int count = 0;
    // GL may hold several error flags and each call clears one, hence the loop; the cap ends it
    // should the context keep reporting errors.
    while (count < 16 && m_context.functions()->glGetError() != GL_NO_ERROR)
        ++count;
    return count;
}

std::unique_ptr<QWidget> showInWindow(QWidget* widget, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the widget from here on, so destroying the returned window deletes the
    // widget too.
    widget->setParent(window.get());
    layout->addWidget(widget);
    window->resize(size);
    window->show();
    // ADD_FAILURE() marks the test failed without leaving the function, so the caller still gets
    // its window.
    if (!QTest::qWaitForWindowExposed(window.get(), exposeTimeoutMilliseconds))
        ADD_FAILURE() << "window was not exposed";
    processEvents();
    return window;
}

::testing::AssertionResult movedWithANewContext(QWidget* widget, QWidget& otherWindow, QSize size)
{
    auto* gl = static_cast<QOpenGLWidget*>(widget);
    // The new context may be made at the address of the old one, so its end is what tells.
    bool firstContextGone = false;
    // Ties the connection to this scope. Declared after the flag, it is destroyed first and
    // disconnects the lambda, so a context that dies later cannot write to a dead local.
    const QObject guard;
    QObject::connect(gl->context(), &QOpenGLContext::aboutToBeDestroyed, &guard,
                     [&firstContextGone] { firstContextGone = true; });
    otherWindow.resize(size);
    otherWindow.show();
    if (!QTest::qWaitForWindowExposed(&otherWindow, exposeTimeoutMilliseconds))
        return ::testing::AssertionFailure() << "the other window was not exposed";
    // setParent() hides the widget and puts it in no layout, so its size and visibility have to be
    // set by hand.
    widget->setParent(&otherWindow);
    widget->resize(size);
    widget->show();
    // Qt makes the new context as the widget is shown in its new window,
    // which takes more than one pass of events on a loaded machine.
    if (!QTest::qWaitFor([&] { return firstContextGone && gl->context() && gl->isValid(); }, exposeTimeoutMilliseconds))
        return ::testing::AssertionFailure() << "Qt did not re-create the context; nothing to test";
    return ::testing::AssertionSuccess();
}

QImage grab(QWidget* widget)
{
    processEvents();
    return static_cast<QOpenGLWidget*>(widget)->grabFramebuffer();
}

void processEvents()
{
    // The first pass may post new events; sendPostedEvents() delivers those, and the last pass
    // handles what they set off in turn.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

::testing::AssertionResult pixelNear(const QImage& image, QPoint at, QColor expected, int tolerance)
{
    if (image.isNull() || !image.rect().contains(at))
        return ::testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") outside a "
                                             << image.width() << "x" << image.height() << " image";
    const QColor seen = image.pixelColor(at);
    // Alpha is not compared. With a tolerance of 2, a channel expected at 77 passes at 79 and
    // fails at 80.
    const bool near = qAbs(seen.red() - expected.red()) <= tolerance
        && qAbs(seen.green() - expected.green()) <= tolerance && qAbs(seen.blue() - expected.blue()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();

    // Null when no test is running; the file is then called image.png.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("image");
    // Parameterised tests have slashes in their names, which would otherwise be taken for
    // directories. A second mismatch in the same test overwrites the first image.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/failures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return ::testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") is (" << seen.red() << ", "
                                         << seen.green() << ", " << seen.blue() << "), expected (" << expected.red()
                                         << ", " << expected.green() << ", " << expected.blue() << ") within "
                                         << tolerance << "; image saved to " << path.toStdString();
}

QColor clearColour()
{
    // On an 8-bit scale these are 25.5 and 76.5, so rounding either way stays within pixelNear()'s
    // default tolerance.
    return QColor::fromRgbF(0.1, 0.3, 0.3);
}

QImage solidImage(QSize size, QColor colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

::testing::AssertionResult buildRenderer(ShaderBase& renderer, const QString& vertexFile, const QString& fragmentFile)
{
    // A result of 0 is the failure here, while the later steps report theirs as false.
    if (renderer.initShape() == 0)
        return ::testing::AssertionFailure() << "initShape failed";
    if (!renderer.loadShaderCode(vertexFile, fragmentFile))
        return ::testing::AssertionFailure() << "loadShaderCode failed";
    if (!renderer.compileShader())
        return ::testing::AssertionFailure() << "compileShader failed";
    if (!renderer.initTextures())
        return ::testing::AssertionFailure() << "initTextures failed";
    return ::testing::AssertionSuccess();
}

namespace {

// Draws `renderer` into a fresh framebuffer of `size` cleared to the widget's
// clear colour, and returns what `read` makes of it while it is bound.
template <typename Read>
QImage drawAndRead(ShaderBase& renderer, QSize size, Read read)
{
    QOpenGLFramebufferObject target(size);
    target.bind();
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glViewport(0, 0, size.width(), size.height());
    const QColor clear = clearColour();
    f->glClearColor(clear.redF(), clear.greenF(), clear.blueF(), 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    renderer.useShader();
    renderer.drawShape();
    // Must run before release(), because glReadPixels() reads from the framebuffer that is bound.
    const QImage image = read(target, f);
    target.release();
    return image;
}

} // namespace

QImage drawToImage(ShaderBase& renderer, QSize size)
{
    return drawAndRead(renderer, size, [](QOpenGLFramebufferObject& target, QOpenGLFunctions*) {
        return target.toImage();
    });
}

QImage drawToRgba8888(ShaderBase& renderer, QSize size)
{
    return drawAndRead(renderer, size, [size](QOpenGLFramebufferObject&, QOpenGLFunctions* f) {
        QImage bottomUp(size, QImage::Format_RGBA8888);
        // QImage pads its rows to 4 bytes as well, so GL's rows land exactly on the image's: a
        // width of 5 takes 20 bytes in both.
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        f->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.bits());
        // GL delivers the bottom row first; mirrored() flips the image vertically.
        return bottomUp.mirrored();
    });
}

namespace {

using ObjectLabel = void (*)(GLenum, GLuint, GLsizei, const GLchar*);
using GetObjectLabel = void (*)(GLenum, GLuint, GLsizei, GLsizei*, GLchar*);
const char marker[] = "test-marker";

} // namespace

void markTexture(GLuint textureId)
{
    // glObjectLabel is core from GL 4.3 or comes with KHR_debug, so in a 3.3 context it is looked
    // up by name and may be absent.
    auto label = reinterpret_cast<ObjectLabel>(QOpenGLContext::currentContext()->getProcAddress("glObjectLabel"));
    // On failure this leaves markTexture() alone; the calling test runs on, already marked as
    // failed.
    ASSERT_NE(label, nullptr);
    // A negative length tells GL that the label is null-terminated.
    label(GL_TEXTURE, textureId, -1, marker);
}

bool isMarked(GLuint textureId)
{
    auto getLabel =
        reinterpret_cast<GetObjectLabel>(QOpenGLContext::currentContext()->getProcAddress("glGetObjectLabel"));
    if (!getLabel)
        return false;
    // Room for the 11 characters of the marker and its terminator. An unlabelled texture leaves
    // the text empty, so the comparison fails.
    GLchar text[32] = {};
    GLsizei length = 0;
    getLabel(GL_TEXTURE, textureId, sizeof(text), &length, text);
    return qstrcmp(text, marker) == 0;
}
