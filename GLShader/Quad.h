#pragma once

#include <qopengl.h>

class QOpenGLFunctions_3_3_Core;

// The full-viewport quad that both renderers draw: four vertices of
// position (location 0), colour (1) and texture coordinate (2), two triangles.
namespace Quad {

constexpr int vertexCount = 4;
constexpr int vertexSize = 8; // floats per vertex
constexpr int indexCount = 6;

// Each call goes through `gl`, whose context is current.

// Makes the vertex array and its two buffers and returns the vertex array
// name, or 0 (with an error record) without a table.
GLuint create(QOpenGLFunctions_3_3_Core* gl, GLuint& vao, GLuint& vbo, GLuint& ebo);

// One indexed draw; does nothing without a table or a vertex array.
void draw(QOpenGLFunctions_3_3_Core* gl, GLuint vao);

// Deletes the three names and zeroes them; does nothing when they were never
// made or there is no table.
void destroy(QOpenGLFunctions_3_3_Core* gl, GLuint& vao, GLuint& vbo, GLuint& ebo);

} // namespace Quad
