// Every texture, program and buffer a widget's renderers make is gone once the
// widget is destroyed, or once a frame of another size replaced a texture.
// Runs with shared contexts, so the names stay visible from a context of the
// same share group after the widget's own context died. Vertex arrays are
// not shared between contexts and die with the widget's context.

#include "GLObjectNames.h"
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "StressSupport.h"
#include "TestAccess.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTest>

#include <iostream>
#include <set>

namespace {

int cycleCount()
{
    const char* value = std::getenv("OGW_STRESS_CYCLES");
    return value ? std::atoi(value) : 200;
}

// A host context in the widgets' share group.
class ShareGroupProbe
{
public:
    ShareGroupProbe()
    {
        m_surface.setFormat(QSurfaceFormat::defaultFormat());
        m_surface.create();
        m_context.setFormat(QSurfaceFormat::defaultFormat());
        m_context.setShareContext(QOpenGLContext::globalShareContext());
        m_context.create();
    }

    bool isValid() const { return m_context.isValid() && QOpenGLContext::globalShareContext(); }
    QOpenGLContext* context() { return &m_context; }
    QSurface* surface() { return &m_surface; }

    // How many of `names` still name live objects of the share group.
    std::size_t alive(const GLObjectNames& names)
    {
        m_context.makeCurrent(&m_surface);
        return aliveObjects(names);
    }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

// Pushes frames of changing sizes; textures replaced on the way must be gone at once.
void feed(HostContextGuard& host, ShareGroupProbe& probe, QWidget* widget, int i, std::size_t& replacedChecked)
{
    for (int frame = 0; frame < 3; ++frame) {
        const GLObjectNames before = glObjectNamesOf(widget);
        QImage rgba = cycledImage(i + frame, Qt::red);
        host.call("refreshRGBAImage", [&] { refreshRGBAImage(widget, rgba); });
        Image_YUV420P yuv = yuvFrame(cycledSize(i + frame, QSize(6, 4)), char(90));
        host.call("refreshYUV420Image", [&] { refreshYUV420Image(widget, &yuv); });

        GLObjectNames replaced;
        const GLObjectNames after = glObjectNamesOf(widget);
        for (GLuint name : before.textures)
            if (!after.textures.count(name))
                replaced.textures.insert(name);
        replacedChecked += replaced.total();
        EXPECT_EQ(probe.alive(replaced), 0u) << "a texture replaced by a new size survived";
    }
}

TEST(SharedContextLifecycle, EveryGLObjectIsReleased)
{
    LogCapture log;
    ShareGroupProbe probe;
    ASSERT_TRUE(probe.isValid());
    HostContextGuard host(probe.context(), probe.surface());

    const int cycles = cycleCount();
    std::size_t recorded = 0;
    std::size_t replacedChecked = 0;
    std::size_t left = 0;
    for (int i = 0; i < cycles; ++i) {
        QWidget* windowed = host.call("createOpenGLWidget", [] { return createOpenGLWidget(nullptr); });
        std::unique_ptr<QWidget> window = showInWindow(windowed, QSize(48, 32));
        QWidget* loose = host.call("createOpenGLWidget", [] { return createOpenGLWidget(nullptr); });
        loose->resize(24, 24);
        loose->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(loose));
        ASSERT_TRUE(waitUntilInitialised(windowed));
        ASSERT_TRUE(waitUntilInitialised(loose));

        feed(host, probe, windowed, i, replacedChecked);
        feed(host, probe, loose, i + 1, replacedChecked);
        const GLObjectNames windowedNames = glObjectNamesOf(windowed);
        const GLObjectNames looseNames = glObjectNamesOf(loose);
        recorded += windowedNames.total() + looseNames.total();

        if (i % 2)
            host.call("destroyOpenGLWidget", [&] { destroyOpenGLWidget(windowed); });
        else
            window.reset();
        const std::size_t windowedLeft = probe.alive(windowedNames);
        host.call("delete widget", [&] { delete loose; });
        const std::size_t looseLeft = probe.alive(looseNames);
        EXPECT_EQ(windowedLeft + looseLeft, 0u) << "cycle " << i;
        left += windowedLeft + looseLeft;
        window.reset();
        processEvents();
        ASSERT_TRUE(log.errors().empty()) << "cycle " << i << "\n" << log.dump();
        log.clear();
    }

    for (const auto& [what, count] : host.callsThatLostTheContext())
        ADD_FAILURE() << what << " left the host's context not current " << count << " times";
    std::cout << "cycles: " << cycles << ", GL names recorded: " << recorded
              << ", replaced textures checked: " << replacedChecked << ", left alive: " << left << "\n";
    RecordProperty("gl_names_recorded", int(recorded));
    RecordProperty("gl_names_left", int(left));
}

} // namespace
