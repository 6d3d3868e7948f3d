/*
 * Reads the GL strings through a temporary context on an offscreen surface, so no window is
 * needed.
 */
#include "GLInfo.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

QString glString(QOpenGLFunctions* gl, GLenum name)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(gl->glGetString(name)));
}

} // namespace

GLInfo GLInfo::query()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    GLInfo info;
    // If no context can be created or made current, both strings stay empty.
    if (!context.create() || !context.makeCurrent(&surface))
        return info;
    QOpenGLFunctions* gl = context.functions();
    // The text is copied into QStrings while the context is still current.
    info.renderer = glString(gl, GL_RENDERER);
    info.version = glString(gl, GL_VERSION);
    context.doneCurrent();
    return info;
}
