/*
 * Turns a context's validity and version into an empty string or a one-line reason, for a given
 * context or a temporary one.
 */
#include "playback/OpenGlCheck.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QString openGlShortfall(const QOpenGLContext* context)
{
    if (!context || !context->isValid())
        return QStringLiteral("no OpenGL context: Qt could not create one on the '%1' platform")
            .arg(QGuiApplication::platformName());
    const QSurfaceFormat format = context->format();
    // Pairs compare major first: 4.0 passes, 3.2 does not.
    if (format.version() >= qMakePair(3, 3))
        return {};
    return QStringLiteral("OpenGL 3.3 core is not available: the driver offers OpenGL %1.%2")
        .arg(format.majorVersion())
        .arg(format.minorVersion());
}

QString probeOpenGl()
{
    QOpenGLContext probe;
    // The result can be ignored: a failed create leaves the context invalid, which openGlShortfall
    // reports.
    probe.create();
    return openGlShortfall(&probe);
}
