#pragma once

#include <qopengl.h>

// The full-viewport quad that both renderers draw: four vertices of
// position (location 0), colour (1) and texture coordinate (2), two triangles.
namespace Quad {

constexpr int vertexCount = 4;
constexpr int vertexSize = 8; // floats per vertex
constexpr int indexCount = 6;

// Makes the vertex array and its two buffers in the current context and
// returns the vertex array name, or 0 (with an error record) without a 3.3 core context.
GLuint create(GLuint& vao, GLuint& vbo, GLuint& ebo);

// One indexed draw; does nothing without a 3.3 core context or a vertex array.
void draw(GLuint vao);

// Deletes the three names in the current context and zeroes them; does
// nothing when they were never made or no 3.3 core context is current.
void destroy(GLuint& vao, GLuint& vbo, GLuint& ebo);

} // namespace Quad
