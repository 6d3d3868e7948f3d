#pragma once

class QOpenGLContext;
class QOpenGLWidget;
class QSurface;

// Makes a widget's own GL context current for the scope's lifetime and hands
// the thread's previous context (the host's, or none) back afterwards, so GL
// work done outside the widget's GL callbacks can never reach another context.
class WidgetContextScope
{
public:
    explicit WidgetContextScope(QOpenGLWidget* widget);
    ~WidgetContextScope();

    WidgetContextScope(const WidgetContextScope&) = delete;
    WidgetContextScope& operator=(const WidgetContextScope&) = delete;

    // False (with an error record) when the widget's context could not be made
    // current; then no context is current inside the scope.
    bool isCurrent() const { return m_isCurrent; }

private:
    QOpenGLWidget* m_widget;
    QOpenGLContext* m_previous;
    QSurface* m_previousSurface;
    bool m_isCurrent;
};

// QOpenGLWidget's own destructor makes the widget's context current to free its
// framebuffer and then leaves no context current at all. Called from a
// subclass destructor, this makes the context that is current now (the
// host's) current again once the widget is completely destroyed.
void handBackContextWhenDestroyed(QOpenGLWidget* widget);
