#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPoint>
#include <QSize>

#include <memory>

class QOpenGLWidget;
class QWidget;

// A host-side context on an offscreen surface, made current on construction.
// Renderer tests draw in it, with its 3.3 core table as the renderers' (as
// the widget hands them its own); widget tests use it as "the host's context".
class OffscreenGL
{
public:
    OffscreenGL();
    ~OffscreenGL();

    bool isValid() const;
    void makeCurrent();
    QOpenGLContext* context() { return &m_context; }
    QSurface* surface() { return &m_surface; }
    // The context's 3.3 core table, resolved as the widget resolves its own
    // (GL33::resolve); null when the context offers less.
    QOpenGLFunctions_3_3_Core* functions() { return m_tableResolved ? &m_table : nullptr; }
    // Pending GL errors in this context, drained (at most 16).
    int drainErrors();

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    // Goes before the context.
    QOpenGLFunctions_3_3_Core m_table;
    bool m_tableResolved = false;
};

// Shows `widget` as the only child of a fresh top-level window of `size` and
// waits until it is exposed, by which time the widget has initialised GL.
std::unique_ptr<QWidget> showInWindow(QWidget* widget, QSize size);

// Moves a shown widget into `otherWindow`, at `size`, as a host reparenting
// it would; fails unless Qt replaced the widget's context.
::testing::AssertionResult movedWithANewContext(QWidget* widget, QWidget& otherWindow, QSize size);

// What the widget shows, as QOpenGLWidget::grabFramebuffer() reads it.
QImage grab(QWidget* widget);

// Lets queued events (repaints) run.
void processEvents();

// Compares one pixel with a tolerance per channel; on a mismatch names the
// pixel, both colours, and saves the whole image beside the test binary.
::testing::AssertionResult pixelNear(const QImage& image, QPoint at, QColor expected, int tolerance = 2);

// The widget's clear colour (0.1, 0.3, 0.3) as 8-bit values.
QColor clearColour();

// A solid image of `size` in `format`.
QImage solidImage(QSize size, QColor colour, QImage::Format format = QImage::Format_RGBA8888);

class ShaderBase;

// Builds `renderer` as the widget does, in the current context: quad, the
// two program files, program, textures. Fails at the first step that fails.
::testing::AssertionResult buildRenderer(ShaderBase& renderer, const QString& vertexFile, const QString& fragmentFile);

// Binds a fresh framebuffer of `size` in the current context, clears it to
// the widget's clear colour, lets `renderer` bind and draw, and reads it back.
QImage drawToImage(ShaderBase& renderer, QSize size);
// The same drawing, read back as the framebuffer's own R, G, B, A bytes (the
// alpha the program wrote included), top row first.
QImage drawToRgba8888(ShaderBase& renderer, QSize size);

// Tags a texture object through its debug label, so a test can tell whether
// the object it finds later is still the same one (names may be reused).
void markTexture(GLuint textureId);
bool isMarked(GLuint textureId);
