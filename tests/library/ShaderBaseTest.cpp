// The renderer base: program text loading, program build, the texture
// registry's unit rules, per-frame binding and GL error reports.
#include "GLShader/ShaderBase.h"
#include "GLTestSupport.h"
#include "LogCapture.h"

#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QTemporaryDir>

namespace {

// The base with trivial geometry, its protected state opened for inspection.
class ProbeShader : public ShaderBase
{
public:
    explicit ProbeShader(QOpenGLFunctions_3_3_Core* gl)
        : ShaderBase(gl)
    {
    }

    // The three overrides make no GL call, so the GL objects the tests look at come from the base
    // class or from the test itself.
    GLuint initShape() override { return 0; }
    bool initTextures() override { return true; }
    void drawShape() override {}

    using ShaderBase::m_fragmentShaderCode;
    using ShaderBase::m_mapTexture;
    using ShaderBase::m_shaderProgramObj;
    using ShaderBase::m_vertexShaderCode;
    using ShaderBase::printGLerror;
};

// Hands TexCoord on as a vec2. A fragment text has to declare the input with the same type to link
// with it, which the link failure case below turns around.
const QByteArray vertexSource = "#version 330 core\n"
                                "layout(location = 0) in vec3 aPos;\n"
                                "out vec2 TexCoord;\n"
                                "void main() { gl_Position = vec4(aPos, 1.0); TexCoord = aPos.xy; }\n";

// Both samplers feed the output colour. A linker may drop a uniform that has no effect, and a
// dropped one has no location, so the sampler tests need both to count.
const QByteArray twoSamplerFragment = "#version 330 core\n"
                                      "in vec2 TexCoord;\n"
                                      "out vec4 FragColor;\n"
                                      "uniform sampler2D texA;\n"
                                      "uniform sampler2D texB;\n"
                                      "void main() { FragColor = texture(texA, TexCoord) + texture(texB, TexCoord); }\n";

class ShaderBaseTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no test makes GL calls
    // without a context.
    void SetUp() override { ASSERT_TRUE(gl.isValid()); }

    // Returns the full path inside the fixture's temporary directory. The QFile goes out of scope
    // on return, which flushes and closes it before a loader opens the path. Writing the same name
    // again truncates the earlier content.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Loads and builds `fragment` with the standard vertex text.
    void build(ProbeShader& shader, const QByteArray& fragment)
    {
        // ASSERT macros return from the enclosing function, so this helper has to be void. The
        // files go through the real loader, and the captured log is printed if the build fails,
        // because the driver's message is there.
        ASSERT_TRUE(shader.loadShaderCode(writeFile("v.glsl", vertexSource), writeFile("f.glsl", fragment)));
        ASSERT_TRUE(shader.compileShader()) << log.dump();
    }

    // Asks GL for the value stored in the linked program, so a test sees what useShader really set
    // and not what the registry holds. The program need not be bound for this. The start value -1
    // is no texture unit, so a query that writes nothing cannot pass for a result.
    GLint uniformValue(ProbeShader& shader, const char* name)
    {
        GLint value = -1;
        auto* extra = gl.context()->extraFunctions();
        extra->glGetUniformiv(shader.m_shaderProgramObj->programId(), shader.m_shaderProgramObj->uniformLocation(name),
                              &value);
        return value;
    }

    // Declared first and so destroyed last: the context outlives the log capture and the
    // directory. Shaders are locals of the test bodies and go before any fixture member.
    OffscreenGL gl;
    LogCapture log;
    QTemporaryDir dir;
};

} // namespace

// Presets old texts, then makes one load fail at a different point in each case. The vertex text
// left behind shows how far the load got: a bad path or an unopened vertex file leaves the old
// text, an empty vertex file overwrites it with nothing, and a fragment failure comes after the
// new vertex text is already stored.
TEST_F(ShaderBaseTest, LoadFailuresReportOnceAndKeepWhatWasReadBefore)
{
    const QString good = writeFile("good.glsl", vertexSource);
    const QString empty = writeFile("empty.glsl", QByteArray());
    const QString missing = dir.filePath("missing.glsl");

    struct Case
    {
        const char* name;
        QString vertex;
        QString fragment;
        std::string message;
        // The vertex text expected after the failed call.
        QByteArray vertexAfter;
    };
    // Both path cases expect the old vertex text, although the first one names a good vertex file:
    // the paths are checked before either file is read.
    const Case cases[] = {
        { "empty fragment path", good, QString(), "顶点着色器或片段着色器文件为空", "old vertex" },
        { "empty vertex path", QString(), good, "顶点着色器或片段着色器文件为空", "old vertex" },
        { "missing vertex file", missing, good, "Failed to open vertex shader file: " + missing.toStdString(),
          "old vertex" },
        { "empty vertex file", empty, good, "Vertex shader file is empty: " + empty.toStdString(), QByteArray() },
        { "missing fragment file", good, missing, "Failed to open fragment shader file: " + missing.toStdString(),
          vertexSource },
        { "empty fragment file", good, empty, "Fragment shader file is empty: " + empty.toStdString(), vertexSource },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeShader shader(gl.functions());
        shader.m_vertexShaderCode = "old vertex";
        shader.m_fragmentShaderCode = "old fragment";
        log.clear();

        EXPECT_FALSE(shader.loadShaderCode(c.vertex, c.fragment));
        // Exactly one record of whatever level, so a failed vertex file must not be followed by a
        // second message about the fragment file.
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message, c.message);
        EXPECT_EQ(shader.m_vertexShaderCode, c.vertexAfter);
    }
}

TEST_F(ShaderBaseTest, ProgramTextIsStoredByteForByte)
{
    // Reading in text mode would turn each CR LF into a single LF and the comparison below would
    // fail. writeFile opens without text mode as well, so the bytes on disk are these.
    const QByteArray crlf = "#version 330 core\r\nvoid main() {}\r\n";
    ProbeShader shader(gl.functions());
    EXPECT_TRUE(shader.loadShaderCode(writeFile("v.glsl", crlf), writeFile("f.glsl", twoSamplerFragment)));
    EXPECT_EQ(shader.m_vertexShaderCode, crlf);
    EXPECT_EQ(shader.m_fragmentShaderCode, twoSamplerFragment);
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// Sets the two texts directly instead of loading files, so compileShader alone decides the
// outcome. A stage that does not compile leaves the program pointer null, while a failed link
// returns false but leaves the program object in place.
TEST_F(ShaderBaseTest, CompileFailuresLeaveNoProgramAndReportTheLog)
{
    struct Case
    {
        const char* name;
        QByteArray vertex;
        QByteArray fragment;
        std::string messagePrefix;
        // Whether m_shaderProgramObj is non-null after the failed call.
        bool programMade;
    };
    const QByteArray broken = "#version 330 core\nvoid main() { this is not glsl }\n";
    // The vertex stage writes a vec2 the fragment stage reads as vec3: both
    // compile, the link fails.
    const QByteArray mismatchedFragment = "#version 330 core\nin vec3 TexCoord;\nout vec4 FragColor;\n"
                                          "void main() { FragColor = vec4(TexCoord, 1.0); }\n";
    const Case cases[] = {
        { "nothing loaded", QByteArray(), QByteArray(), "顶点着色器或片段着色器文件为空", false },
        { "vertex does not compile", broken, twoSamplerFragment, "编译顶点着色器错误: ", false },
        { "fragment does not compile", vertexSource, broken, "编译片段着色器错误: ", false },
        { "link fails", vertexSource, mismatchedFragment, "Failed to link shader program: ", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeShader shader(gl.functions());
        shader.m_vertexShaderCode = c.vertex;
        shader.m_fragmentShaderCode = c.fragment;
        log.clear();

        EXPECT_FALSE(shader.compileShader());
        // Counts errors only, so records of other levels do not fail the case.
        ASSERT_EQ(log.errors().size(), 1u) << log.dump();
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means "starts with". The rest of the message is the driver's text and differs between
        // machines.
        EXPECT_EQ(log.errors()[0].message.rfind(c.messagePrefix, 0), 0u) << log.errors()[0].message;
        // A compile log is attached: the message is longer than its prefix.
        if (!c.messagePrefix.empty() && c.messagePrefix.back() == ' ') {
            // The message for "nothing loaded" does not end in a space and skips this check, as no
            // compiler ran and there is no log to attach.
            EXPECT_GT(log.errors()[0].message.size(), c.messagePrefix.size());
        }
        EXPECT_EQ(shader.m_shaderProgramObj != nullptr, c.programMade);
    }
}

TEST_F(ShaderBaseTest, UseShaderWithoutProgramBindsNothing)
{
    ProbeShader shader(gl.functions());
    // With no text loaded the build fails and the program pointer stays null, which is the state
    // this test needs. Its own error is cleared next, so the single record counted below comes
    // from useShader.
    EXPECT_FALSE(shader.compileShader());
    log.clear();
    shader.useShader();
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message, "Shader program object is null");
    // Starts at -1 so that a 0 afterwards must have been written by GL. 0 is the name for "no
    // program bound".
    GLint program = -1;
    gl.context()->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(ShaderBaseTest, ShaderObjectsDoNotOutliveTheBuild)
{
    ProbeShader shader(gl.functions());
    build(shader, twoSamplerFragment);
    // shaders() lists the shader objects still attached to the program. A linked program runs
    // without them, so they can be released once the link is done.
    EXPECT_TRUE(shader.m_shaderProgramObj->shaders().isEmpty());
}

TEST_F(ShaderBaseTest, SecondBuildReplacesTheProgram)
{
    ProbeShader shader(gl.functions());
    build(shader, twoSamplerFragment);
    const GLuint first = shader.m_shaderProgramObj->programId();
    // Builds again from the texts kept by the first build; nothing is reloaded in between.
    ASSERT_TRUE(shader.compileShader());
    const GLuint second = shader.m_shaderProgramObj->programId();
    EXPECT_NE(second, 0u);
    // A reused name would be the new program; only a surviving old one is a leak.
    if (second != first) {
        EXPECT_FALSE(gl.context()->functions()->glIsProgram(first)) << "the first program is still alive";
    }
}

// Passing -1 as the unit asks createTexture to choose one. With 0 and 2 taken the answer is 1: the
// gap is filled, whereas counting the entries would give 2, which is taken, and going past the
// highest would give 3.
TEST_F(ShaderBaseTest, AutomaticUnitIsTheLowestFree)
{
    struct Case
    {
        const char* name;
        QList<int> registered;
        int expected;
    };
    const Case cases[] = {
        { "empty registry", {}, 0 },
        { "0 and 2 taken", { 0, 2 }, 1 },
        { "0 and 1 taken", { 0, 1 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeShader shader(gl.functions());
        for (int unit : c.registered)
            ASSERT_EQ(shader.createTexture(QStringLiteral("t%1").arg(unit), unit), unit);
        EXPECT_EQ(shader.createTexture(QStringLiteral("auto"), -1), c.expected);
        // The registry maps a unit to a pair of sampler name and texture. value() returns an empty
        // pair for a missing unit, so an entry that was not stored shows up here as a wrong name.
        EXPECT_EQ(shader.m_mapTexture.value(c.expected).first, QStringLiteral("auto"));
    }
    // The log is not cleared between cases, so this covers all three of them.
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// Registering the same pair twice still returns the unit, so a caller sees success, but it logs a
// warning and creates no second texture. The pointer taken after the first call must still be the
// one stored after the second.
TEST_F(ShaderBaseTest, SameNameOnTheSameUnitKeepsTheFirstTexture)
{
    ProbeShader shader(gl.functions());
    ASSERT_EQ(shader.createTexture(QStringLiteral("textureRGBA"), 0), 0);
    QOpenGLTexture* first = shader.m_mapTexture.value(0).second;

    EXPECT_EQ(shader.createTexture(QStringLiteral("textureRGBA"), 0), 0);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
    EXPECT_EQ(log.records()[0].message, "纹理单元编号:0，名称:textureRGBA 已存在");
    EXPECT_EQ(shader.m_mapTexture.size(), 1);
    EXPECT_EQ(shader.m_mapTexture.value(0).second, first);
}

TEST_F(ShaderBaseTest, OtherNameOnATakenUnitReplacesAndReleasesTheTexture)
{
    ProbeShader shader(gl.functions());
    ASSERT_EQ(shader.createTexture(QStringLiteral("first"), 1), 1);
    // The id has to be read now, because the replacement below releases this texture object. The
    // check that follows shows that createTexture makes the GL object at once and not at first
    // use.
    const GLuint firstId = shader.m_mapTexture.value(1).second->textureId();
    ASSERT_NE(firstId, 0u);

    EXPECT_EQ(shader.createTexture(QStringLiteral("second"), 1), 1);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
    EXPECT_EQ(log.records()[0].message, "纹理单元编号:1，名称:first 已存在，将被替换为名称:second");
    ASSERT_EQ(shader.m_mapTexture.size(), 1);
    EXPECT_EQ(shader.m_mapTexture.value(1).first, QStringLiteral("second"));
    const GLuint secondId = shader.m_mapTexture.value(1).second->textureId();
    // A reused name would be a new object; only a surviving old one is a leak.
    if (secondId != firstId) {
        EXPECT_FALSE(gl.context()->functions()->glIsTexture(firstId));
    }
}

// Valid units run from 0 to limit - 1. With a limit of 16, both 16 and 21 are refused with -1, and
// the first of them pins the boundary itself.
TEST_F(ShaderBaseTest, UnitsAtOrAboveTheLimitAreRefused)
{
    GLint limit = 0;
    gl.context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &limit);
    // OpenGL 3.3 guarantees at least 16 units per fragment stage. Other tests here rely on units
    // up to 7.
    ASSERT_GE(limit, 16);

    ProbeShader shader(gl.functions());
    for (int unit : { limit, limit + 5 }) {
        log.clear();
        EXPECT_EQ(shader.createTexture(QStringLiteral("t"), unit), -1);
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message, fmt::format("纹理单元编号:{}已超过支持的最大单元数目:{}", unit, limit));
    }
    // A refused unit must not leave an entry behind.
    EXPECT_TRUE(shader.m_mapTexture.isEmpty());
}

// An explicit unit that is taken gets replaced, but an automatic choice must not push anything
// out. With units 0 to limit - 1 filled, it returns -1 and the registry stays as it was.
TEST_F(ShaderBaseTest, AutomaticChoiceWithEveryUnitTakenIsRefused)
{
    GLint limit = 0;
    gl.context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &limit);
    ProbeShader shader(gl.functions());
    for (int unit = 0; unit < limit; ++unit)
        ASSERT_EQ(shader.createTexture(QStringLiteral("t%1").arg(unit), unit), unit);
    QOpenGLTexture* onUnit0 = shader.m_mapTexture.value(0).second;

    EXPECT_EQ(shader.createTexture(QStringLiteral("extra"), -1), -1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].message, fmt::format("No free texture unit: all {} units are registered", limit));
    EXPECT_EQ(shader.m_mapTexture.size(), limit);
    EXPECT_EQ(shader.m_mapTexture.value(0).second, onUnit0);
}

TEST_F(ShaderBaseTest, UseShaderPointsEverySamplerAtItsUnit)
{
    ProbeShader shader(gl.functions());
    build(shader, twoSamplerFragment);
    // Units 3 and 5 match neither a sampler's initial value of 0 nor the order of registration, so
    // the values read back can only come from the registry keys.
    ASSERT_EQ(shader.createTexture(QStringLiteral("texA"), 3), 3);
    ASSERT_EQ(shader.createTexture(QStringLiteral("texB"), 5), 5);
    shader.useShader();
    EXPECT_EQ(uniformValue(shader, "texA"), 3);
    EXPECT_EQ(uniformValue(shader, "texB"), 5);
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// The registry is keyed by unit, so one name may sit on two of them. A sampler uniform holds a
// single value, and with texA on 2 and 7 it has to end as 7.
TEST_F(ShaderBaseTest, NameOnTwoUnitsEndsOnTheHigherUnit)
{
    ProbeShader shader(gl.functions());
    build(shader, twoSamplerFragment);
    ASSERT_EQ(shader.createTexture(QStringLiteral("texA"), 2), 2);
    ASSERT_EQ(shader.createTexture(QStringLiteral("texA"), 7), 7);
    shader.useShader();
    EXPECT_EQ(uniformValue(shader, "texA"), 7);
}

TEST_F(ShaderBaseTest, UnknownSamplerIsReportedOnEveryCallAndTheOthersStillSet)
{
    ProbeShader shader(gl.functions());
    build(shader, twoSamplerFragment);
    ASSERT_EQ(shader.createTexture(QStringLiteral("texA"), 0), 0);
    // The unknown name sits on the unit between the two good ones. texB on unit 2 is set only if
    // the failed lookup skips this entry and does not end the loop.
    ASSERT_EQ(shader.createTexture(QStringLiteral("notInProgram"), 1), 1);
    ASSERT_EQ(shader.createTexture(QStringLiteral("texB"), 2), 2);
    log.clear();
    shader.useShader();
    // The second call must report again, which gives two records in all: the failure is not
    // remembered per name.
    shader.useShader();
    EXPECT_EQ(log.withMessage("Failed to get uniform location for texture: notInProgram").size(), 2u);
    EXPECT_EQ(log.records().size(), 2u) << log.dump();
    EXPECT_EQ(uniformValue(shader, "texA"), 0);
    // This is the stronger check of the two, as texA's 0 is also what a sampler holds before
    // anyone sets it.
    EXPECT_EQ(uniformValue(shader, "texB"), 2);
}

TEST_F(ShaderBaseTest, ClearTextureReleasesEveryTexture)
{
    ProbeShader shader(gl.functions());
    // Clearing an empty registry is allowed and logs nothing; the log check at the end covers this
    // call too.
    shader.clearTexture();
    EXPECT_TRUE(shader.m_mapTexture.isEmpty());

    ASSERT_EQ(shader.createTexture(QStringLiteral("a"), 0), 0);
    ASSERT_EQ(shader.createTexture(QStringLiteral("b"), 1), 1);
    // The ids are copied first, since the texture objects can no longer be asked once clearTexture
    // has released them.
    const GLuint ids[] = { shader.m_mapTexture.value(0).second->textureId(),
                           shader.m_mapTexture.value(1).second->textureId() };
    shader.clearTexture();
    EXPECT_TRUE(shader.m_mapTexture.isEmpty());
    for (GLuint id : ids)
        EXPECT_FALSE(gl.context()->functions()->glIsTexture(id));
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(ShaderBaseTest, PrintGLerrorReadsOnePendingError)
{
    ProbeShader shader(gl.functions());
    // GL keeps an error flag until someone reads it. One left over from set-up would be reported
    // by the first printGLerror below.
    ASSERT_EQ(gl.drainErrors(), 0);
    shader.printGLerror("nothing pending");
    EXPECT_TRUE(log.records().empty());

    struct Case
    {
        const char* name;
        std::function<void(QOpenGLFunctions*)> provoke;
        std::string expected;
    };
    // A negative count and a value that is no capability each raise one known error and otherwise
    // change nothing, so the cases do not affect one another.
    const Case cases[] = {
        { "invalid value", [](QOpenGLFunctions* f) { f->glGenTextures(-1, nullptr); },
          "OpenGL error in label: 0x501, GL_INVALID_VALUE" },
        { "invalid enum", [](QOpenGLFunctions* f) { f->glEnable(0xFFFF); },
          "OpenGL error in label: 0x500, GL_INVALID_ENUM" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.provoke(gl.context()->functions());
        shader.printGLerror("label");
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message, c.expected);
        // printGLerror has read the flag and so reset it; nothing is left for a later check to
        // pick up.
        EXPECT_EQ(gl.drainErrors(), 0);
    }
}

TEST_F(ShaderBaseTest, DestructionReleasesProgramAndTextures)
{
    // On the heap so that the test decides when it is destroyed, while the fixture's context still
    // exists for the checks.
    auto* shader = new ProbeShader(gl.functions());
    build(*shader, twoSamplerFragment);
    ASSERT_EQ(shader->createTexture(QStringLiteral("texA"), 0), 0);
    const GLuint program = shader->m_shaderProgramObj->programId();
    const GLuint texture = shader->m_mapTexture.value(0).second->textureId();
    // Deletes through the base type, as an owner holding a ShaderBase pointer would, which relies
    // on a virtual destructor.
    delete static_cast<ShaderBase*>(shader);
    // GL only marks a program for deletion while it is in use. useShader is not called here, so
    // the name stops being a program straight away.
    EXPECT_FALSE(gl.context()->functions()->glIsProgram(program));
    EXPECT_FALSE(gl.context()->functions()->glIsTexture(texture));
}
