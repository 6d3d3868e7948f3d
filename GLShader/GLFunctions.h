#pragma once

// The library's one place for what differs between Qt 5 and Qt 6.

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPointer>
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
//
// Asking Qt for the table builds (and copies) a QOpenGLVersionProfile on the
// heap, so the answer is remembered per context. The table is owned by its
// context; a QPointer forgets the context when it is deleted, so a new one
// that happens to reuse the address is asked afresh.
inline QOpenGLFunctions_3_3_Core* currentGL33()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    struct Remembered
    {
        QPointer<QOpenGLContext> context;
        QOpenGLFunctions_3_3_Core* table = nullptr;
    };
    // A few slots, so that widgets painting in turn do not evict each other.
    constexpr int slotCount = 4;
    thread_local Remembered remembered[slotCount];
    thread_local int nextSlot = 0;
    for (const Remembered& slot : remembered) {
        if (slot.context == context)
            return slot.table;
    }
    Remembered& slot = remembered[nextSlot];
    nextSlot = (nextSlot + 1) % slotCount;
    slot.context = context;
    slot.table = gl33Of(context);
    return slot.table;
}
