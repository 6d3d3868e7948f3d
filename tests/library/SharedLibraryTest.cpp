// The shared object as a host sees it: the resource collection registered at
// load, the four C names reachable by name and version, and the host's spdlog
// configuration applied to the library's records.
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QResource>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <dlfcn.h>

#include <sstream>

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

TEST(SharedLibrary, TheHostsLoggerConfigurationReachesTheLibrary)
{
    ASSERT_TRUE(libraryLinked);
    std::ostringstream written;
    auto logger = std::make_shared<spdlog::logger>("host", std::make_shared<spdlog::sinks::ostream_sink_st>(written));
    logger->set_pattern("host %l: %v");
    const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    spdlog::set_default_logger(logger);

    destroyOpenGLWidget(nullptr);
    const std::string expected = "host error: destroyOpenGLWidget: widget is nullptr\n";
    EXPECT_EQ(written.str(), expected);
    logger->set_level(spdlog::level::off);
    destroyOpenGLWidget(nullptr);
    EXPECT_EQ(written.str(), expected) << "the host's level did not apply";

    spdlog::set_default_logger(previous);
}
