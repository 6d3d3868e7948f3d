#include "WidgetContextScope.h"

#include "GLShader/Logging.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWindow>

WidgetContextScope::WidgetContextScope(QOpenGLWidget* widget)
    : m_widget(widget)
    , m_previous(QOpenGLContext::currentContext())
    , m_previousSurface(m_previous ? m_previous->surface() : nullptr)
{
    m_widget->makeCurrent();
    QOpenGLContext* current = QOpenGLContext::currentContext();
    m_isCurrent = current && current == m_widget->context();
    if (!m_isCurrent) {
        OGW_ERROR("Failed to make the widget's OpenGL context current");
        if (current)
            current->doneCurrent();
    }
}

WidgetContextScope::~WidgetContextScope()
{
    if (m_previous == m_widget->context() && m_isCurrent)
        return;
    if (m_previous)
        m_previous->makeCurrent(m_previousSurface);
    else if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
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
