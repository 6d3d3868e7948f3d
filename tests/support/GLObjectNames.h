#pragma once

#include <qopengl.h>

#include <cstddef>
#include <set>

class QWidget;

// The texture, program and buffer names a player widget's two renderers
// hold, gathered while it lives. Vertex arrays are left out: they are not
// shared between contexts, so no other context can look for them.
struct GLObjectNames
{
    std::set<GLuint> textures;
    std::set<GLuint> programs;
    std::set<GLuint> buffers;

    std::size_t total() const { return textures.size() + programs.size() + buffers.size(); }
};

GLObjectNames glObjectNamesOf(QWidget* playerWidget);

// How many of `names` still name live objects, asked in the current context
// (which must share with the widgets' contexts for the answer to mean anything).
std::size_t aliveObjects(const GLObjectNames& names);
