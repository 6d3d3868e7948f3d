#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <qopengl.h>

#include <string_view>

class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QOpenGLTexture;

// Abstract renderer: two GLSL texts, the program built from them, and a
// registry of 2D textures keyed by texture unit, each paired with the sampler
// uniform that reads it. Subclasses add the geometry and the frame upload.
//
// The renderer makes its GL calls through the function table it is given,
// its widget's (GLFunctions.h), and keeps no other. Every operation that
// makes, binds or releases GL objects (all but the text loading) acts on the
// context current on the calling thread, which must be the table's and the
// one the renderer's objects were made in. Without a table (null) the
// renderer makes no GL call of its own: initShape fails with an error record
// and no texture can be registered.
class ShaderBase
{
public:
    explicit ShaderBase(QOpenGLFunctions_3_3_Core* gl);
    virtual ~ShaderBase() = 0;

    ShaderBase(const ShaderBase&) = delete;
    ShaderBase& operator=(const ShaderBase&) = delete;

    virtual GLuint initShape() = 0;
    virtual bool initTextures() = 0;
    virtual void drawShape() = 0;

    // Reads both files byte for byte; true when both were read and neither is empty.
    virtual bool loadShaderCode(const QString& vertexShaderFile, const QString& fragmentShaderFile);
    // Compiles the stored texts and links them into m_shaderProgramObj.
    virtual bool compileShader();
    // Registers a new texture for `uniformName` on `textureUnit` (negative: the
    // lowest free unit). Returns the unit used, or -1.
    virtual int createTexture(QString uniformName, int textureUnit);
    virtual void clearTexture();
    // Binds the program and every registered texture, and points each sampler at its unit.
    virtual void useShader();

protected:
    // Reads one pending GL error, if any, and logs it under `functionName`.
    // A view, not a string: the per-frame labels are too long for a string's
    // inline buffer, and the upload path must not allocate.
    void printGLerror(std::string_view functionName);

    // Not owned; null when the renderer was given none.
    QOpenGLFunctions_3_3_Core* const m_gl;
    QByteArray m_vertexShaderCode;
    QByteArray m_fragmentShaderCode;
    QOpenGLShaderProgram* m_shaderProgramObj;
    QMap<int, QPair<QString, QOpenGLTexture*> > m_mapTexture;

private:
    enum class Stage { Vertex, Fragment };
    static bool readShaderFile(const QString& path, QByteArray& code, Stage stage);
};
