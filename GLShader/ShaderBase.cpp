/*
 * Builds a GLSL program from two source files and keeps the textures its samplers read, one per
 * texture unit. loadShaderCode fills the two code arrays, compileShader turns them into
 * m_shaderProgramObj, createTexture fills m_mapTexture, and useShader joins the two before a draw.
 * The text must therefore be loaded before compiling, and the program linked before useShader.
 * Program and textures are owned here and released by the destructor, which needs the GL context
 * current.
 */
#include "ShaderBase.h"

#include "Logging.h"

#include <QFile>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <memory>

namespace {

// A sampler's name as the Latin-1 bytes QOpenGLShaderProgram::uniformLocation
// would make of it, spelt into a buffer on the stack: the lookup runs on
// every paint, and the QString overload converts on the heap each time.
class UniformName
{
public:
    explicit UniformName(const QString& name)
    {
        // The terminating zero needs a place too, so a name of 63 characters still fits the buffer
        // and one of 64 takes the heap path.
        if (name.size() >= inlineCapacity) {
            m_longName = name.toLatin1();
            return;
        }
        for (int i = 0; i < name.size(); ++i) {
            const ushort code = name.at(i).unicode();
            // toLatin1's stand-in for what Latin-1 cannot spell.
            m_inline[i] = code < 256 ? char(code) : '?';
        }
        m_inline[name.size()] = '\0';
    }

    // After the heap path m_inline was never written, and the non-null m_longName keeps it from
    // being read. The pointer is valid only as long as this object, which as a temporary in
    // useShader lasts until uniformLocation has returned.
    const char* constData() const { return m_longName.isNull() ? m_inline : m_longName.constData(); }

private:
    static constexpr int inlineCapacity = 64;
    char m_inline[inlineCapacity];
    QByteArray m_longName;
};

} // namespace

ShaderBase::ShaderBase(QOpenGLFunctions_3_3_Core* gl)
    : m_gl(gl)
    , m_shaderProgramObj(nullptr)
{
}

ShaderBase::~ShaderBase()
{
    // The derived parts are already destroyed here, so an override could not be reached anyway;
    // the qualified name makes that plain.
    ShaderBase::clearTexture();
    delete m_shaderProgramObj;
    m_shaderProgramObj = nullptr;
}

// When the file cannot be opened, `code` keeps its former content; an empty file leaves it empty,
// which compileShader then refuses.
bool ShaderBase::readShaderFile(const QString& path, QByteArray& code, Stage stage)
{
    const bool vertex = stage == Stage::Vertex;
    // No text mode: line ends reach the compiler exactly as stored.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (vertex)
            OGW_ERROR("Failed to open vertex shader file: {}", path.toStdString());
        else
            OGW_ERROR("Failed to open fragment shader file: {}", path.toStdString());
        return false;
    }
    code = file.readAll();
    file.close();
    if (code.isEmpty()) {
        if (vertex)
            OGW_ERROR("Vertex shader file is empty: {}", path.toStdString());
        else
            OGW_ERROR("Fragment shader file is empty: {}", path.toStdString());
        return false;
    }
    return true;
}

bool ShaderBase::loadShaderCode(const QString& vertexShaderFile, const QString& fragmentShaderFile)
{
    if (vertexShaderFile.isEmpty() || fragmentShaderFile.isEmpty()) {
        OGW_ERROR("顶点着色器或片段着色器文件为空");
        return false;
    }
    return readShaderFile(vertexShaderFile, m_vertexShaderCode, Stage::Vertex)
        && readShaderFile(fragmentShaderFile, m_fragmentShaderCode, Stage::Fragment);
}

// Both stages must compile before the present program is touched, so a compile error leaves an
// earlier program in place.
bool ShaderBase::compileShader()
{
    if (m_vertexShaderCode.isEmpty() || m_fragmentShaderCode.isEmpty()) {
        OGW_ERROR("顶点着色器或片段着色器文件为空");
        return false;
    }

    // The shader objects only live until the program is linked.
    auto vertexShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Vertex);
    if (!vertexShader->compileSourceCode(m_vertexShaderCode)) {
        OGW_ERROR("编译顶点着色器错误: {}", vertexShader->log().toStdString());
        return false;
    }
    auto fragmentShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    if (!fragmentShader->compileSourceCode(m_fragmentShaderCode)) {
        OGW_ERROR("编译片段着色器错误: {}", fragmentShader->log().toStdString());
        return false;
    }

    // A repeated build replaces the program instead of leaking the old one.
    delete m_shaderProgramObj;
    m_shaderProgramObj = new QOpenGLShaderProgram;
    m_shaderProgramObj->addShader(vertexShader.get());
    m_shaderProgramObj->addShader(fragmentShader.get());
    const bool linked = m_shaderProgramObj->link();
    // Detach before the shader objects go: the program would otherwise keep
    // pointers to them (Qt does not notice their deletion).
    m_shaderProgramObj->removeAllShaders();
    if (!linked) {
        OGW_ERROR("Failed to link shader program: {}", m_shaderProgramObj->log().toStdString());
        return false;
    }
    // A link that reports success still counts as failed when its log contains ERROR in capitals;
    // a log without that word passes.
    const QString linkLog = m_shaderProgramObj->log();
    if (linkLog.contains(QStringLiteral("ERROR"), Qt::CaseSensitive)) {
        OGW_ERROR("Shader program link error: {}", linkLog.toStdString());
        return false;
    }
    return true;
}

int ShaderBase::createTexture(QString uniformName, int textureUnit)
{
    // Usable units run from 0 to the limit minus one: with a limit of 16, unit 15 is accepted and
    // 16 refused. Without a function table the limit stays 0, so a non-negative unit is refused
    // here and the search for a free one finds none.
    GLint maxTextureUnits = 0;
    if (m_gl)
        m_gl->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxTextureUnits);

    if (textureUnit >= maxTextureUnits) {
        OGW_ERROR("纹理单元编号:{}已超过支持的最大单元数目:{}", textureUnit, maxTextureUnits);
        return -1;
    }

    int texUnit = textureUnit;
    if (textureUnit < 0) {
        texUnit = -1;
        // With units 0 and 2 registered, a negative request gets unit 1.
        for (int unit = 0; unit < maxTextureUnits; ++unit) {
            if (!m_mapTexture.contains(unit)) {
                texUnit = unit;
                break;
            }
        }
        // Taking over a unit in use would orphan a texture a sampler still expects.
        if (texUnit < 0) {
            OGW_ERROR("No free texture unit: all {} units are registered", maxTextureUnits);
            return -1;
        }
    } else {
        const auto entry = m_mapTexture.constFind(texUnit);
        if (entry != m_mapTexture.constEnd()) {
            const QString& registeredName = entry->first;
            // Asking again for the same name on the same unit returns the existing texture
            // untouched, so a repeated set-up with fixed units does no harm.
            if (registeredName == uniformName) {
                OGW_WARN("纹理单元编号:{}，名称:{} 已存在", texUnit, uniformName.toStdString());
                return texUnit;
            }
            OGW_WARN("纹理单元编号:{}，名称:{} 已存在，将被替换为名称:{}", texUnit,
                     registeredName.toStdString(), uniformName.toStdString());
            // The pointer is copied out first because remove() ends the entry, and with it the
            // string registeredName refers to; the warning that prints the name has to come
            // before.
            QOpenGLTexture* replaced = entry->second;
            m_mapTexture.remove(texUnit);
            replaced->destroy();
            delete replaced;
        }
    }

    // Only the sampling settings are made here. Size and storage come from
    // TextureStorage::reallocate, which reads these settings and applies them again to the GL
    // texture it creates.
    auto* texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    // Clamped, not repeated: with linear filtering a repeating texture blends
    // each edge of the picture with the opposite one when it is scaled.
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    printGLerror("ShaderBase::createTextureFile");

    m_mapTexture.insert(texUnit, qMakePair(uniformName, texture));
    return texUnit;
}

// Leaves the map empty, so the units count as free again and a second call finds nothing to do.
void ShaderBase::clearTexture()
{
    for (auto& entry : m_mapTexture) {
        if (entry.second) {
            entry.second->destroy();
            delete entry.second;
            entry.second = nullptr;
        }
    }
    m_mapTexture.clear();
}

void ShaderBase::useShader()
{
    if (!m_shaderProgramObj) {
        OGW_ERROR("Shader program object is null");
        return;
    }
    m_shaderProgramObj->bind();
    for (auto entry = m_mapTexture.constBegin(); entry != m_mapTexture.constEnd(); ++entry) {
        const int unit = entry.key();
        const QString& name = entry->first;
        // Bound anew on each call, because an upload binds its texture on whichever unit is active
        // and leaves that unit with none. DontResetTextureUnit skips restoring the active unit, so
        // the highest registered unit stays active afterwards.
        entry->second->bind(static_cast<uint>(unit), QOpenGLTexture::DontResetTextureUnit);
        const int location = m_shaderProgramObj->uniformLocation(UniformName(name).constData());
        // The location is -1 when the linked program has no active uniform of that name, which
        // includes a sampler the GLSL compiler dropped as unused. The loop goes on with the other
        // textures.
        if (location >= 0)
            m_shaderProgramObj->setUniformValue(location, unit);
        else
            OGW_ERROR("Failed to get uniform location for texture: {}", name.toStdString());
    }
}

void ShaderBase::printGLerror(std::string_view functionName)
{
    if (!m_gl)
        return;
    // glGetError clears the flag it returns. The error may date from an earlier GL call than those
    // of `functionName`, since flags stay set until read.
    const GLenum code = m_gl->glGetError();
    if (code == GL_NO_ERROR)
        return;

    std::string errorString;
    switch (code) {
    case GL_INVALID_ENUM:
        errorString = "GL_INVALID_ENUM";
        break;
    case GL_INVALID_VALUE:
        errorString = "GL_INVALID_VALUE";
        break;
    case GL_INVALID_OPERATION:
        errorString = "GL_INVALID_OPERATION";
        break;
    case 0x0503:
        OGW_ERROR("GL_STACK_OVERFLOW");
        break;
    case 0x0504:
        OGW_ERROR("GL_STACK_UNDERFLOW");
        break;
    case GL_OUT_OF_MEMORY:
        OGW_ERROR("GL_OUT_OF_MEMORY");
        break;
    default:
        OGW_ERROR("Unknown OpenGL error: 0x{:X}", code);
        break;
    }
    OGW_ERROR("OpenGL error in {}: 0x{:X}, {}", functionName, code, errorString);
}
