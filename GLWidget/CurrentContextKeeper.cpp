#include "CurrentContextKeeper.h"

#include <QOpenGLWidget>
#include <QWindow>

CurrentContextKeeper::CurrentContextKeeper()
    : m_previous(QOpenGLContext::currentContext())
    , m_previousSurface(m_previous ? m_previous->surface() : nullptr)
{
}

CurrentContextKeeper::~CurrentContextKeeper()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_previous) {
        if (current != m_previous || m_previous->surface() != m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
    } else if (current) {
        current->doneCurrent();
    }
}

void handBackContextWhenDestroyed(QOpenGLWidget* widget)
{
    QOpenGLContext* caller = QOpenGLContext::currentContext();
    if (!caller || caller == widget->context())
        return;
    // destroyed() comes after QOpenGLWidget's teardown; a widget that is a
    // window of its own tears down the window's backing store (and its
    // context) after that, just before the window handle goes.
    QObject* lastToGo = widget->windowHandle() ? static_cast<QObject*>(widget->windowHandle()) : widget;
    QPointer<QOpenGLContext> callerContext(caller);
    QSurface* callerSurface = caller->surface();
    QObject::connect(lastToGo, &QObject::destroyed, [callerContext, callerSurface] {
        if (callerContext)
            callerContext->makeCurrent(callerSurface);
    });
}
