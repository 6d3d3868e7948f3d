#include "WidgetContextScope.h"

#include "GLShader/Logging.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>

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
    // destroyed() is emitted by QObject's destructor, after QOpenGLWidget's.
    QPointer<QOpenGLContext> callerContext(caller);
    QSurface* callerSurface = caller->surface();
    QObject::connect(widget, &QObject::destroyed, [callerContext, callerSurface] {
        if (callerContext)
            callerContext->makeCurrent(callerSurface);
    });
}
