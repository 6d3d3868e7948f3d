#pragma once

// The library's one place for what differs between Qt 5 and Qt 6.

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QOpenGLVersionFunctionsFactory>
#endif

// The 3.3 core table of `context`, or null when it offers less.
inline QOpenGLFunctions_3_3_Core* gl33Of(QOpenGLContext* context)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 moved the versioned tables out of QOpenGLContext into Qt6::OpenGL.
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
#else
    return context->versionFunctions<QOpenGLFunctions_3_3_Core>();
#endif
}

// The 3.3 core table of whatever context is current on this thread, or null
// when none is current or it offers less. Renderers fetch it at each use and
// never keep it, so a call can never reach a context that is gone.
inline QOpenGLFunctions_3_3_Core* currentGL33()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? gl33Of(context) : nullptr;
}
