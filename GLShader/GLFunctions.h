#pragma once

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

// The 3.3 core table of whatever context is current on this thread, or null
// when none is current or it offers less. Renderers fetch it at each use and
// never keep it, so a call can never reach a context that is gone.
inline QOpenGLFunctions_3_3_Core* currentGL33()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
}
