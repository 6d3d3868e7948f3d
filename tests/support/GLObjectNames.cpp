/*
 * Gathers GL object names from a widget's two renderers into sets, then counts how many of them
 * the current context still recognises.
 */
#include "GLObjectNames.h"

#include "TestAccess.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

template <typename Renderer>
void collect(Renderer& renderer, GLObjectNames& names)
{
    for (const auto& entry : RendererTestAccess::textures(renderer))
        names.textures.insert(entry.second->textureId());
    if (QOpenGLShaderProgram* program = RendererTestAccess::program(renderer))
        names.programs.insert(program->programId());
    for (GLuint buffer : RendererTestAccess::buffers(renderer))
        names.buffers.insert(buffer);
}

} // namespace

GLObjectNames glObjectNamesOf(QWidget* playerWidget)
{
    // The cast gives null for another class and both renderers are dereferenced, so pass an
    // initialised PlayerGLWidget.
    auto* player = qobject_cast<PlayerGLWidget*>(playerWidget);
    GLObjectNames names;
    collect(*PlayerGLWidgetTestAccess::rgba(*player), names);
    collect(*PlayerGLWidgetTestAccess::yuv(*player), names);
    return names;
}

std::size_t aliveObjects(const GLObjectNames& names)
{
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    std::size_t count = 0;
    // GL answers false for 0 and for a generated name that was never bound, so neither is counted.
    for (GLuint name : names.textures)
        count += f->glIsTexture(name) ? 1 : 0;
    for (GLuint name : names.programs)
        count += f->glIsProgram(name) ? 1 : 0;
    for (GLuint name : names.buffers)
        count += f->glIsBuffer(name) ? 1 : 0;
    return count;
}
