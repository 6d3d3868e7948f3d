/*
 * Puts a fixed quad into a vertex array and two buffers, draws it by the array's name alone, and
 * deletes all three. The caller keeps the names: create fills them in and destroy zeroes them, so
 * a later draw or destroy with them returns early.
 */
#include "Quad.h"

#include "Logging.h"

#include <QOpenGLFunctions_3_3_Core>

namespace Quad {
namespace {

// clang-format off
constexpr GLfloat vertices[vertexCount * vertexSize] = {
    // position          colour             texture coordinate
    -1.0f, -1.0f, 0.0f,  1.0f, 1.0f, 0.0f,  0.0f, 0.0f, // bottom left
     1.0f, -1.0f, 0.0f,  0.0f, 0.0f, 1.0f,  1.0f, 0.0f, // bottom right
     1.0f,  1.0f, 0.0f,  1.0f, 0.0f, 0.0f,  1.0f, 1.0f, // top right
    -1.0f,  1.0f, 0.0f,  0.0f, 1.0f, 0.0f,  0.0f, 1.0f, // top left
};
// Both triangles run counter-clockwise and share the diagonal from corner 0 to corner 2.
constexpr GLuint indices[indexCount] = { 0, 1, 2, 2, 3, 0 };
// clang-format on

constexpr GLsizei stride = vertexSize * sizeof(GLfloat);

void describeAttribute(QOpenGLFunctions_3_3_Core* gl, GLuint location, GLint components, int firstFloat)
{
    // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER: texture
    // coordinates start at float 6, byte 24 of each 32-byte vertex.
    gl->glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(firstFloat * sizeof(GLfloat)));
    gl->glEnableVertexAttribArray(location);
}

} // namespace

GLuint create(QOpenGLFunctions_3_3_Core* gl, GLuint& vao, GLuint& vbo, GLuint& ebo)
{
    if (!gl) {
        OGW_ERROR("Failed to get OpenGL functions");
        return 0;
    }
    gl->glGenVertexArrays(1, &vao);
    // Bound before the attributes are described, since it records their layout; still bound on
    // return.
    gl->glBindVertexArray(vao);

    gl->glGenBuffers(1, &vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);

    // Recorded in the bound vertex array.
    gl->glGenBuffers(1, &ebo);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

    describeAttribute(gl, 0, 3, 0); // aPos
    describeAttribute(gl, 1, 3, 3); // aColor
    describeAttribute(gl, 2, 2, 6); // aTexCoord
    return vao;
}

void draw(QOpenGLFunctions_3_3_Core* gl, GLuint vao)
{
    if (!gl || vao == 0)
        return;
    gl->glBindVertexArray(vao);
    // Null means offset 0 in the index buffer the vertex array recorded.
    gl->glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    gl->glBindVertexArray(0);
}

void destroy(QOpenGLFunctions_3_3_Core* gl, GLuint& vao, GLuint& vbo, GLuint& ebo)
{
    if (!gl || vao == 0)
        return;
    gl->glDeleteVertexArrays(1, &vao);
    gl->glDeleteBuffers(1, &vbo);
    gl->glDeleteBuffers(1, &ebo);
    vao = vbo = ebo = 0;
}

} // namespace Quad
