/*
 * Opens private state of the renderers and the player widget to the test helpers. The templates
 * serve both renderer classes through fields of the same name, while the overloads cover the rest.
 * Pointers and references handed out belong to the renderer or widget and must not outlive it.
 */
#pragma once

// White-box access for tests. The library's classes name these as friends.

#include "GLShader/ShaderRect.h"
#include "GLShader/ShaderYUV420.h"
#include "GLWidget/PlayerGLWidget.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

class RendererTestAccess
{
public:
    template <typename Renderer>
    static QMap<int, QPair<QString, QOpenGLTexture*> >& textures(Renderer& renderer)
    {
        // Returned by reference, so a change to the map changes the renderer itself.
        return renderer.m_mapTexture;
    }
    template <typename Renderer>
    static QOpenGLTexture* texture(Renderer& renderer, int unit)
    {
        // For a unit that is not in the map, value() returns a default pair, hence a null texture,
        // and inserts nothing.
        return renderer.m_mapTexture.value(unit).second;
    }
    template <typename Renderer>
    static QOpenGLShaderProgram* program(Renderer& renderer)
    {
        return renderer.m_shaderProgramObj;
    }
    static QSize lastSize(const ShaderRect& renderer) { return renderer.m_lastSize; }
    // The two renderers keep their last size under different names, so a template would not fit
    // here.
    static QSize lastSize(const ShaderYUV420& renderer) { return renderer.m_lastYUVSize; }
    static GLuint vao(const ShaderRect& renderer) { return renderer.m_VAO; }
    static GLuint vao(const ShaderYUV420& renderer) { return renderer.m_VAO; }
    static GLuint vbo(const ShaderRect& renderer) { return renderer.m_VBO; }
    static GLuint vbo(const ShaderYUV420& renderer) { return renderer.m_VBO; }
    static GLuint ebo(const ShaderRect& renderer) { return renderer.m_EBO; }
    static GLuint ebo(const ShaderYUV420& renderer) { return renderer.m_EBO; }
    static const Image_YUV420P& ownFrame(const ShaderYUV420& renderer) { return renderer.m_yuvData; }
    static bool convert(ShaderYUV420& renderer, const QImage& image, Image_YUV420P& out)
    {
        return renderer.convertRGBAToYUV420(image, out);
    }
};

class PlayerGLWidgetTestAccess
{
public:
    static bool isInit(const PlayerGLWidget& widget) { return widget.m_isInit; }
    static ShaderBase* current(const PlayerGLWidget& widget) { return widget.m_shaderCurr; }
    // waitUntilInitialised() polls this pointer and takes non-null as the sign that the renderers
    // exist.
    static ShaderRect* rgba(const PlayerGLWidget& widget) { return widget.m_shaderRGBA; }
    static ShaderYUV420* yuv(const PlayerGLWidget& widget) { return widget.m_shaderYUV420; }
};
