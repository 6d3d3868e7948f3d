#pragma once

#include <QOpenGLFunctions_3_3_Core>

// How the library reaches OpenGL: through one 3.3 core function table, the
// widget's own (PlayerGLWidget is a QOpenGLFunctions_3_3_Core). The widget
// resolves it once for each context Qt gives it, in initializeGL, and hands
// it to the renderers it builds there; every GL call of theirs goes through
// it, with that context current. When Qt replaces the context, the renderers
// are released in the old one and new ones get the table resolved for the new one.
namespace GL33 {

// Resolves `table` for the context current on this thread: true when one is
// current and offers OpenGL 3.3 core. The library's one place that looks a
// table up; nothing else asks Qt for one.
bool resolve(QOpenGLFunctions_3_3_Core& table);

// How many times resolve() has run in this process (tests count lookups with it).
int resolutionCount();

} // namespace GL33
