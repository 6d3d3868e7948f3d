#include "WidgetContextScope.h"

#include "GLShader/Logging.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

WidgetContextScope::WidgetContextScope(QOpenGLWidget* widget)
{
    widget->makeCurrent();
    QOpenGLContext* current = QOpenGLContext::currentContext();
    m_isCurrent = current && current == widget->context();
    if (!m_isCurrent) {
        OGW_ERROR("Failed to make the widget's OpenGL context current");
        if (current)
            current->doneCurrent();
    }
}
