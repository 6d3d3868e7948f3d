// A context that offers less than OpenGL 3.3 core (the test runs with Mesa
// told to cap its version): no renderer is built, frames are refused, and the
// widget still paints its clear colour through the basic functions.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

TEST(WithoutOpenGL33, FramesAreRefusedAndNothingIsBuilt)
{
    LogCapture log;
    QWidget* widget = createOpenGLWidget(nullptr);
    const auto window = showInWindow(widget, { 32, 32 });
    auto* player = qobject_cast<PlayerGLWidget*>(widget);

    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << log.dump();
    EXPECT_EQ(errors[0].message.rfind("OpenGL 3.3 core is not available", 0), 0u) << errors[0].message;
    EXPECT_FALSE(PlayerGLWidgetTestAccess::isInit(*player));
    EXPECT_EQ(PlayerGLWidgetTestAccess::rgba(*player), nullptr);
    EXPECT_EQ(PlayerGLWidgetTestAccess::yuv(*player), nullptr);

    log.clear();
    QImage image = solidImage({ 4, 4 }, Qt::red);
    Image_YUV420P frame;
    frame.width = frame.height = 2;
    frame.yData = QByteArray(4, char(200));
    frame.uData = frame.vData = QByteArray(1, char(128));
    refreshRGBAImage(widget, image);
    refreshYUV420Image(widget, &frame);
    player->testShowYUV420Image(image);
    EXPECT_EQ(log.withMessage("OpenGLWidget未初始化").size(), 3u) << log.dump();
    EXPECT_EQ(log.records().size(), 3u) << log.dump();

    EXPECT_TRUE(pixelNear(grab(widget), { 16, 16 }, clearColour()));
    destroyOpenGLWidget(widget);
}
