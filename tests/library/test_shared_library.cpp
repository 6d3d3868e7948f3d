// The shared object as a host sees it: the resource collection registered at
// load, and the four C names reachable by name and version.
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QResource>

#include <dlfcn.h>

namespace {

// A real call, so the host links the library and loads it at start.
const bool libraryLinked = (destroyOpenGLWidget(nullptr), true);

} // namespace

TEST(SharedLibrary, RegistersItsShadersUncompressedWhenLoaded)
{
    ASSERT_TRUE(libraryLinked);
    for (const char* path : { ":/shaderCode/vertexShaderRGBA.glsl", ":/shaderCode/fragmentShaderRGBA.glsl",
                              ":/shaderCode/vertexShaderYUV420.glsl", ":/shaderCode/fragmentShaderYUV420.glsl" }) {
        SCOPED_TRACE(path);
        const QResource resource(QString::fromLatin1(path));
        ASSERT_TRUE(resource.isValid());
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith("#version 330 core"));
    }
}

TEST(SharedLibrary, ExportsTheFourFunctionsUnmangled)
{
    ASSERT_TRUE(libraryLinked);
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    for (const char* name : { "createOpenGLWidget", "destroyOpenGLWidget", "refreshRGBAImage", "refreshYUV420Image" }) {
        EXPECT_NE(dlsym(self, name), nullptr) << name;
        // Hosts linked against this build bind to the named version node.
        EXPECT_NE(dlvsym(self, name, "OPENGLWIDGET_1"), nullptr) << name;
    }
    dlclose(self);
}
