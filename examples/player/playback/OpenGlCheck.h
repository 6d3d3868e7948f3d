#pragma once

#include <QString>

class QOpenGLContext;

// What the library's widget needs from OpenGL: a context of 3.3 or later.
// Without it the library only logs, and shows nothing.

// Empty when `context` (null when there is none) will do; otherwise one line
// naming what is missing.
QString openGlShortfall(const QOpenGLContext* context);
// Asks the platform for a context of the default format before any window is
// shown: Qt 6 crashes when it flushes a window holding a QOpenGLWidget on a
// platform without OpenGL.
QString probeOpenGl();
