// The YUV display path through refreshYUV420Image and the widget: argument
// checks in their order, switching between the two renderers, the host's
// record after the call, and a YUV program that fails to load.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"
#include "YuvTestSupport.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <functional>

// Qt's resource compiler generates these functions at global scope, one pair per collection. The
// declarations must stay outside the unnamed namespace, or they would name different functions and
// fail to link.
int qInitResources_resShaderCode();
int qCleanupResources_resShaderCode();
// A second collection that stands in for the library's own one in the shader loading test at the
// end.
int qInitResources_rgbaShadersOnly();
int qCleanupResources_rgbaShadersOnly();

namespace {

// Fixes the pixel that the tests probe: (32, 24) is the centre of 64 x 48.
constexpr QSize windowSize(64, 48);

// (76, 85, 255) is what the program shows as red.
const QColor yuvRed(255, 0, 1);

// Gives each test a widget that has already been shown, so its renderers exist, and a log without
// the records of that set-up.
class YuvDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = createOpenGLWidget(nullptr);
        window = showInWindow(widget, windowSize);
        log.clear();
    }
    // Runs before the fixture's members are destroyed, so the widget goes while its window still
    // exists.
    void TearDown() override { destroyOpenGLWidget(widget); }

    PlayerGLWidget& player() { return *qobject_cast<PlayerGLWidget*>(widget); }
    QColor centre() { return grab(widget).pixelColor(32, 24); }

    LogCapture log;
    QWidget* widget = nullptr;
    std::unique_ptr<QWidget> window;
};

} // namespace

// Shows a red frame first, then checks after each refused call that the YUV renderer is still
// current and the picture is still red. The refused frames carry the values 1, 2, 3, so one that
// slipped through would change the colour. "both null" expects the message about the widget, which
// fixes that the widget is checked before the frame.
TEST_F(YuvDisplayTest, InvalidArgumentsAreRefusedInOrderAndChangeNothing)
{
    Image_YUV420P shownFrame = uniformFrame(4, 4, 76, 85, 255);
    refreshYUV420Image(widget, &shownFrame);
    ASSERT_TRUE(pixelNear(grab(widget), { 32, 24 }, yuvRed, 1));
    log.clear();

    QWidget foreign;
    Image_YUV420P zeroWidth = uniformFrame(4, 4, 1, 2, 3);
    zeroWidth.width = 0;
    Image_YUV420P negativeHeight = uniformFrame(4, 4, 1, 2, 3);
    // The planes keep their 4 x 4 content, so the dimension alone makes the frame invalid. The
    // zero width case works the same way.
    negativeHeight.height = -2;
    Image_YUV420P emptyU = uniformFrame(4, 4, 1, 2, 3);
    emptyU.uData.clear();
    Image_YUV420P valid = uniformFrame(4, 4, 1, 2, 3);
    struct Case
    {
        const char* name;
        QWidget* widget;
        Image_YUV420P* frame;
        spdlog::level::level_enum level;
        std::string message;
    };
    const Case cases[] = {
        { "both null", nullptr, nullptr, spdlog::level::err, "refreshYUV420Image: widget is nullptr" },
        { "foreign widget, valid frame", &foreign, &valid, spdlog::level::warn,
          "refreshYUV420Image: widget is not a PlayerGLWidget" },
        { "null frame", widget, nullptr, spdlog::level::warn, "refreshYUV420Image: yuvData is nullptr or invalid" },
        { "zero width", widget, &zeroWidth, spdlog::level::warn, "refreshYUV420Image: yuvData is nullptr or invalid" },
        { "negative height", widget, &negativeHeight, spdlog::level::warn,
          "refreshYUV420Image: yuvData is nullptr or invalid" },
        { "empty U plane", widget, &emptyU, spdlog::level::warn, "refreshYUV420Image: yuvData is nullptr or invalid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        refreshYUV420Image(c.widget, c.frame);
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, c.level);
        EXPECT_EQ(log.records()[0].message, c.message);
        EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), PlayerGLWidgetTestAccess::yuv(player()));
        EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, yuvRed, 1));
    }
}

TEST_F(YuvDisplayTest, ShowOneYUV420ImageRefusesAnInvalidFrameItself)
{
    Image_YUV420P invalid;
    // Calls the widget directly and so goes round the frame check in refreshYUV420Image. A
    // default-constructed record counts as invalid, and the refusal comes before a renderer is
    // chosen: the current one stays null.
    player().showOneYUV420Image(invalid);
    ASSERT_EQ(log.records().size(), 1u) << log.dump();
    EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
    EXPECT_EQ(log.records()[0].message, "YUV420数据无效");
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), nullptr);
}

// Does without the fixture because the widget must not have been shown yet. Three calls are
// refused for lack of initialisation, and the first picture after showing is the clear colour, so
// refused frames are not kept for later.
TEST(YuvDisplayEarly, FramesBeforeShowingAreRefusedAndNotShownLater)
{
    LogCapture log;
    QWidget* widget = createOpenGLWidget(nullptr);
    auto* player = qobject_cast<PlayerGLWidget*>(widget);
    Image_YUV420P frame = uniformFrame(4, 4, 76, 85, 255);
    refreshYUV420Image(widget, &frame);
    Image_YUV420P invalid;
    // Gets the same message as the valid frame and not the one about invalid data, so
    // initialisation is checked before the frame itself.
    player->showOneYUV420Image(invalid);
    player->testShowYUV420Image(solidImage({ 4, 4 }, Qt::red));
    const auto refused = log.withMessage("OpenGLWidget未初始化");
    ASSERT_EQ(refused.size(), 3u) << log.dump();
    // The record names the widget's method and not refreshYUV420Image: the frame passed the checks
    // of the C function and was turned away one level down.
    EXPECT_EQ(refused[0].function, "showOneYUV420Image");
    EXPECT_EQ(refused[2].function, "testShowYUV420Image");
    EXPECT_EQ(log.records().size(), 3u) << log.dump();

    const auto window = showInWindow(widget, windowSize);
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, clearColour()));
    destroyOpenGLWidget(widget);
}

TEST_F(YuvDisplayTest, SwitchingBetweenPathsShowsTheLastFrameOfEach)
{
    Image_YUV420P yuvFrame = uniformFrame(8, 8, 76, 85, 255);
    QImage blue = solidImage({ 8, 8 }, Qt::blue);

    refreshYUV420Image(widget, &yuvFrame);
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), PlayerGLWidgetTestAccess::yuv(player()));
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, yuvRed, 1));

    refreshRGBAImage(widget, blue);
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), PlayerGLWidgetTestAccess::rgba(player()));
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, Qt::blue));

    // A new YUV frame of the same size; the RGBA renderer keeps its picture.
    Image_YUV420P second = uniformFrame(8, 8, 149, 43, 21);
    // Same 8 x 8 size as the first YUV frame but other values, so the second frame has to replace
    // the content of the first.
    refreshYUV420Image(widget, &second);
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, shownColour(149, 43, 21), 1));
    EXPECT_EQ(log.errors().size(), 0u) << log.dump();

    // Back to RGBA: the RGBA renderer kept its picture.
    QImage red = solidImage({ 8, 8 }, Qt::red);
    refreshRGBAImage(widget, red);
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, Qt::red));
}

// These YUV frames have positive sizes and non-empty planes, so they pass the entry check and are
// refused only later. By then the YUV renderer is already current, and it goes on drawing the last
// frame it accepted, or nothing if there was none. A null image does the same on the RGBA side.
TEST_F(YuvDisplayTest, ARefusedFrameStillSwitchesToItsRendererWhichShowsItsLastFrame)
{
    GLint maxSize = 0;
    // Outside painting the widget's context is not current, and the limit can only be queried from
    // a current one.
    static_cast<QOpenGLWidget*>(widget)->makeCurrent();
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    static_cast<QOpenGLWidget*>(widget)->doneCurrent();

    QImage blue = solidImage({ 8, 8 }, Qt::blue);
    QImage null;
    Image_YUV420P red = uniformFrame(8, 8, 76, 85, 255);
    Image_YUV420P shortPlane = uniformFrame(8, 8, 149, 43, 21);
    // An 8 x 8 frame has 4 x 4 chroma planes of 16 bytes. Three bytes are too few for that but not
    // empty, so the entry check still lets the frame through.
    shortPlane.vData.truncate(3);
    Image_YUV420P tooSmall = uniformFrame(1, 8, 149, 43, 21);
    // Half of a width of 1 rounds down to 0, which leaves no chroma samples. One byte in each
    // plane keeps them non-empty, so the frame gets past the entry check and is refused for its
    // size.
    tooSmall.uData = tooSmall.vData = QByteArray(1, char(128));
    Image_YUV420P oversize = uniformFrame(2, 2, 149, 43, 21);
    oversize.width = maxSize + 2;
    // The planes match the stated size, so only the texture limit can refuse the frame. For a
    // limit of 16384 the width is 16386, Y has 32772 bytes and each chroma plane 8193.
    oversize.yData = QByteArray(oversize.width * 2, char(149));
    oversize.uData = oversize.vData = QByteArray(oversize.width / 2, char(43));

    // The returned closures refer to the frame itself and do not copy it, so the frames above have
    // to live until the step loop ends.
    auto yuv = [this](Image_YUV420P& frame) { return [this, &frame] { refreshYUV420Image(widget, &frame); }; };
    auto rgba = [this](QImage& image) { return [this, &image] { refreshRGBAImage(widget, image); }; };
    ShaderBase* const yuvRenderer = PlayerGLWidgetTestAccess::yuv(player());
    ShaderBase* const rgbaRenderer = PlayerGLWidgetTestAccess::rgba(player());
    struct Step
    {
        const char* name;
        std::function<void()> push;
        ShaderBase* current;
        QColor shown;
        int errors;
    };
    // The steps build on each other and their order matters. The first short plane must come
    // before any good YUV frame, to show the clear colour; the later one follows the red frame and
    // shows red. Returning to RGBA in between makes the switch to the YUV renderer visible each
    // time.
    const Step steps[] = {
        { "RGBA frame", rgba(blue), rgbaRenderer, Qt::blue, 0 },
        { "short plane, no YUV frame yet: nothing drawn", yuv(shortPlane), yuvRenderer, clearColour(), 1 },
        { "null image", rgba(null), rgbaRenderer, Qt::blue, 0 },
        { "YUV frame", yuv(red), yuvRenderer, yuvRed, 0 },
        { "null image after YUV", rgba(null), rgbaRenderer, Qt::blue, 0 },
        { "short plane", yuv(shortPlane), yuvRenderer, yuvRed, 1 },
        { "back to RGBA", rgba(blue), rgbaRenderer, Qt::blue, 0 },
        { "below 2x2", yuv(tooSmall), yuvRenderer, yuvRed, 1 },
        { "back to RGBA again", rgba(blue), rgbaRenderer, Qt::blue, 0 },
        { "beyond the texture limit", yuv(oversize), yuvRenderer, yuvRed, 1 },
        { "null image once more", rgba(null), rgbaRenderer, Qt::blue, 0 },
        { "null image through the YUV renderer", [this] { player().testShowYUV420Image(QImage()); }, yuvRenderer,
          yuvRed, 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        step.push();
        EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), step.current);
        EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, step.shown, 1));
        // Counts errors only; a step that expects 0 may still log at a lower level.
        EXPECT_EQ(log.errors().size(), size_t(step.errors)) << log.dump();
    }
}

TEST_F(YuvDisplayTest, TheHostMayRefillItsRecordRightAfterTheCall)
{
    Image_YUV420P frame = uniformFrame(8, 8, 76, 85, 255);
    refreshYUV420Image(widget, &frame);
    // Overwrites the planes before the first grab. A widget that read the record only when
    // painting would show near white here instead of red, so the data must have been taken during
    // the call.
    frame.yData.fill(char(235));
    frame.uData.fill(char(128));
    frame.vData.fill(char(128));
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, yuvRed, 1));
    frame.clear();
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, yuvRed, 1));
}

// The image is converted to limited range, where black is Y 16 and white is Y 235 with neutral
// chroma of 128. The display does not stretch that range back to 0 to 255, so black comes out as
// dark grey and white as light grey. The expected colours are computed from the converted values.
TEST_F(YuvDisplayTest, TestShowYUV420ImageShowsAnImageInLimitedRange)
{
    struct Case
    {
        const char* name;
        QColor colour;
        QColor expected;
    };
    const Case cases[] = {
        { "black shows as dark grey", Qt::black, shownColour(16, 128, 128) },
        { "white shows as light grey", Qt::white, shownColour(235, 128, 128) },
        { "red", Qt::red, shownColour(81, 90, 239) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player().testShowYUV420Image(solidImage({ 16, 12 }, c.colour, QImage::Format_RGB32));
        EXPECT_EQ(PlayerGLWidgetTestAccess::current(player()), PlayerGLWidgetTestAccess::yuv(player()));
        EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, c.expected, 1));
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// Swaps the registered shaders for a collection without the YUV vertex shader while the widget is
// set up. One failed load is reported, yet the widget counts as initialised and the RGBA path
// still draws.
TEST(YuvDisplayShaders, YuvProgramThatFailsToLoadLeavesTheRgbaPathWorking)
{
    LogCapture log;
    qCleanupResources_resShaderCode();
    qInitResources_rgbaShadersOnly();
    QWidget* widget = createOpenGLWidget(nullptr);
    const auto window = showInWindow(widget, windowSize);
    // The shaders have been read by now, so the full collection goes back before the first
    // assertion. A fatal failure further down then cannot leave later tests with the reduced set.
    qCleanupResources_rgbaShadersOnly();
    qInitResources_resShaderCode();
    auto* player = qobject_cast<PlayerGLWidget*>(widget);

    EXPECT_EQ(log.withMessage("加载着色器代码失败").size(), 1u) << log.dump();
    EXPECT_EQ(log.withMessage("Failed to open vertex shader file: :/shaderCode/vertexShaderYUV420.glsl").size(), 1u);
    EXPECT_TRUE(PlayerGLWidgetTestAccess::isInit(*player));

    QImage blue = solidImage({ 4, 4 }, Qt::blue);
    refreshRGBAImage(widget, blue);
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, Qt::blue));

    // The YUV renderer gets the frame, reports that it has nowhere to put it,
    // and becomes current all the same: it draws nothing.
    log.clear();
    Image_YUV420P frame = uniformFrame(4, 4, 76, 85, 255);
    refreshYUV420Image(widget, &frame);
    EXPECT_EQ(log.withMessage("Failed to get YUV textures").size(), 1u) << log.dump();
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(*player), PlayerGLWidgetTestAccess::yuv(*player));
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, clearColour()));
    destroyOpenGLWidget(widget);
}
