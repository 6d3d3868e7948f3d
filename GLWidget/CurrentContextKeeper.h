#pragma once

#include <QOpenGLContext>
#include <QPointer>

class QOpenGLWidget;
class QSurface;

// Remembers the thread's current GL context and surface, and makes them
// current again when it goes out of scope, or none if there was none. A
// context destroyed in between is not revived: then none is left current.
class CurrentContextKeeper
{
public:
    CurrentContextKeeper();
    ~CurrentContextKeeper();

    CurrentContextKeeper(const CurrentContextKeeper&) = delete;
    CurrentContextKeeper& operator=(const CurrentContextKeeper&) = delete;

private:
    QPointer<QOpenGLContext> m_previous;
    QSurface* m_previousSurface;
};

// QOpenGLWidget's own destructor makes the widget's context current to free its
// framebuffer and then leaves no context current at all. Called from a
// subclass destructor, this makes the context that is current now (the
// host's) current again once the widget is completely destroyed.
void handBackContextWhenDestroyed(QOpenGLWidget* widget);
