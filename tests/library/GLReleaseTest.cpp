// Every GL object the widget made is gone once it is destroyed. The test runs
// with Qt sharing all contexts, so the objects stay visible from a context of
// the test's own after the widget's context has gone.
#include "GLObjectNames.h"
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QCoreApplication>

#include <functional>

TEST(GLRelease, DestroyingTheWidgetReleasesBothRenderers)
{
    ASSERT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    using Destroy = std::function<void(QWidget* widget, std::unique_ptr<QWidget>& window)>;
    struct Case
    {
        const char* name;
        Destroy destroy;
        bool keepsHostContext; // Qt's teardown of a deleted window leaves no context current
    };
    const Case cases[] = {
        { "destroyOpenGLWidget", [](QWidget* widget, std::unique_ptr<QWidget>&) { destroyOpenGLWidget(widget); },
          true },
        { "deleting the parent", [](QWidget*, std::unique_ptr<QWidget>& window) { window.reset(); }, false },
        { "plain delete", [](QWidget* widget, std::unique_ptr<QWidget>&) { delete widget; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        QWidget* widget = createOpenGLWidget(nullptr);
        std::unique_ptr<QWidget> window = showInWindow(widget, { 32, 32 });
        auto* player = qobject_cast<PlayerGLWidget*>(widget);

        QImage image = solidImage({ 4, 4 }, Qt::red);
        refreshRGBAImage(widget, image);
        player->testShowYUV420Image(image);
        const GLObjectNames names = glObjectNamesOf(widget);
        ASSERT_EQ(names.textures.size(), 4u);

        OffscreenGL observer;
        ASSERT_TRUE(QOpenGLContext::areSharing(observer.context(), QOpenGLContext::globalShareContext()));
        ASSERT_EQ(aliveObjects(names), 4u + 2u + 4u) << "the observer does not see the widget's objects";

        c.destroy(widget, window);
        if (c.keepsHostContext) {
            EXPECT_EQ(QOpenGLContext::currentContext(), observer.context());
        }
        observer.makeCurrent();
        EXPECT_EQ(aliveObjects(names), 0u);
        EXPECT_TRUE(log.errors().empty()) << log.dump();
    }
}
