#pragma once

#include "CurrentContextKeeper.h"

class QOpenGLWidget;

// Makes a widget's own GL context current for the scope's lifetime and hands
// the thread's previous context (the host's, or none) back afterwards, so GL
// work done outside the widget's GL callbacks can never reach another context.
class WidgetContextScope
{
public:
    explicit WidgetContextScope(QOpenGLWidget* widget);

    // False (with an error record) when the widget's context could not be made
    // current; then no context is current inside the scope.
    bool isCurrent() const { return m_isCurrent; }

private:
    CurrentContextKeeper m_keeper;
    bool m_isCurrent;
};
