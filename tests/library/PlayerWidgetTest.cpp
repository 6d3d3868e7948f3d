// The widget and the exported functions: argument checks, early frames,
// conversion of other formats, repaint coalescing, context discipline with
// two widgets, a host context and a re-created context.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"
#include "YuvTestSupport.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QEvent>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTest>

#include <functional>
#include <thread>
#include <vector>

// Drives the exported functions on real widgets and judges them by three things: the log records
// they leave, the pixels grabbed from the widget, and which renderer the widget holds as current.
// ShownWidget brings a widget to the state after GL initialisation, while tests of earlier states
// call createOpenGLWidget themselves and show it later or not at all. Log records pile up over a
// test, so the tests clear the capture just before the call whose records they count. Repaints
// need the event loop, so the tests that count paints or swaps drain it first and start counting
// from zero.
int qInitResources_resShaderCode();
// Both are declared outside any namespace because Qt's resource compiler defines them at global
// scope. Inside the anonymous namespace below they would name different functions and fail to
// link.
int qCleanupResources_resShaderCode();

namespace {

constexpr QSize windowSize(64, 48);

// Yields nullptr for a null widget or one of another class, so a test can use the cast itself as
// the check of what createOpenGLWidget made.
PlayerGLWidget* player(QWidget* widget)
{
    return qobject_cast<PlayerGLWidget*>(widget);
}

// A shown widget in a window of its own.
struct ShownWidget
{
    ShownWidget()
        : widget(createOpenGLWidget(nullptr))
        , window(showInWindow(widget, windowSize))
    {
    }
    // The order of these two members matters: the initialiser of window uses widget, and members
    // are initialised in declaration order, whatever the constructor's list says.
    QWidget* widget;
    std::unique_ptr<QWidget> window;
};

class PlayerWidgetTest : public ::testing::Test
{
protected:
    // Lives from before the test body until after it, so records written while a widget is created
    // and initialised are captured too.
    LogCapture log;
};

// Counts the widget's paint events.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Paints are only counted, never consumed: returning false lets the event go on to the
        // widget. Returning true would swallow it, and the widget would not draw.
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Collects Qt's own warnings, e.g. about GL objects deleted in the wrong context.
class QtMessages
{
public:
    // The list is static because Qt takes a plain function pointer as handler, which carries no
    // object. Hence only one instance may live at a time; each new one starts by emptying what the
    // last one collected.
    QtMessages() { s_messages.clear(), m_previous = qInstallMessageHandler(&QtMessages::handle); }
    // Puts back the handler that was installed before, so messages after this scope go where they
    // went earlier.
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    const QStringList& messages() const { return s_messages; }

private:
    // Keeps warnings and worse, and drops debug and info output. Nothing is passed on to the
    // previous handler, so a collected message is seen only through messages().
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_messages << message;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous;
};
QStringList QtMessages::s_messages;

// Exact equality; on a mismatch names the first pixel that differs.
::testing::AssertionResult sameImage(const QImage& seen, const QImage& expected)
{
    // Checked first because the loops take their bounds from `seen`; with equal sizes each
    // coordinate is valid in both images.
    if (seen.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << seen.width() << "x" << seen.height() << " and "
                                             << expected.width() << "x" << expected.height();
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixel(x, y) != expected.pixel(x, y))
                return pixelNear(seen, { x, y }, expected.pixelColor(x, y), 0);
    return ::testing::AssertionSuccess();
}

// Runs `call` on a thread of its own, as a decoder thread would, and waits for it.
void onWorkerThread(const std::function<void()>& call)
{
    std::thread worker(call);
    // Joining before returning lets callers capture locals by reference, and makes whatever the
    // call wrote visible to the checks that follow.
    worker.join();
}

} // namespace

TEST_F(PlayerWidgetTest, CreatesAParentlessWidgetWithoutAnyRecord)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    ASSERT_NE(player(widget), nullptr);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_FALSE(widget->isVisible());
    // GL set-up waits for the widget to be shown, so a widget that was merely created is not
    // initialised yet.
    EXPECT_FALSE(PlayerGLWidgetTestAccess::isInit(*player(widget)));
    destroyOpenGLWidget(widget);
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, CreatesAChildOfTheGivenParent)
{
    auto parent = std::make_unique<QWidget>();
    // A QPointer resets itself when its object dies, which makes the deletion observable without
    // touching freed memory.
    QPointer<QWidget> widget = createOpenGLWidget(parent.get());
    EXPECT_EQ(widget->parentWidget(), parent.get());
    parent.reset();
    EXPECT_TRUE(widget.isNull()) << "Qt's ownership destroys the widget with its parent";
}

TEST_F(PlayerWidgetTest, BadWidgetArgumentsAreLoggedAndIgnored)
{
    QImage image = solidImage({ 4, 4 }, Qt::red);
    // A well-formed 2 x 2 frame: 4 luma bytes and one byte for each chroma plane. With valid image
    // data the widget argument is the only thing left to complain about.
    Image_YUV420P frame;
    frame.width = frame.height = 2;
    frame.yData = QByteArray(4, 'x');
    frame.uData = frame.vData = QByteArray(1, 'x');

    using Call = std::function<void(QWidget*)>;
    struct Entry
    {
        const char* name;
        Call call;
    };
    const Entry entries[] = {
        { "destroyOpenGLWidget", [](QWidget* w) { destroyOpenGLWidget(w); } },
        { "refreshRGBAImage", [&](QWidget* w) { refreshRGBAImage(w, image); } },
        { "refreshYUV420Image", [&](QWidget* w) { refreshYUV420Image(w, &frame); } },
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        const std::string name = entry.name;

        log.clear();
        // A null widget is logged as an error, a widget of the wrong class below only as a
        // warning. The record must also carry the exported function's name and its source file,
        // not those of a shared helper elsewhere.
        entry.call(nullptr);
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message, name + ": widget is nullptr");
        EXPECT_EQ(log.records()[0].function, name);
        EXPECT_NE(log.records()[0].file.find("OpenGLWidgetAPI.cpp"), std::string::npos);
        EXPECT_GT(log.records()[0].line, 0);

        QWidget plain;
        QOpenGLWidget otherGL;
        // The second foreign widget is a QOpenGLWidget, so a check that merely asked for that base
        // class would let it through and fail here.
        for (QWidget* foreign : { &plain, static_cast<QWidget*>(&otherGL) }) {
            // Both widgets live on the stack. destroyOpenGLWidget must leave them alone, and the
            // pointer would turn null if it had deleted one.
            QPointer<QWidget> alive = foreign;
            log.clear();
            entry.call(foreign);
            ASSERT_EQ(log.records().size(), 1u) << log.dump();
            EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
            EXPECT_EQ(log.records()[0].message, name + ": widget is not a PlayerGLWidget");
            EXPECT_FALSE(alive.isNull());
        }
    }
}

TEST_F(PlayerWidgetTest, FramesBeforeShowingAreDroppedForGood)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    QImage red = solidImage({ 4, 4 }, Qt::red);
    refreshRGBAImage(widget, red);
    ASSERT_EQ(log.records().size(), 1u) << log.dump();
    EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
    EXPECT_EQ(log.records()[0].message, "OpenGLWidget未初始化");
    EXPECT_EQ(log.records()[0].function, "showOneRGBAImage");

    const auto window = showInWindow(widget, windowSize);
    // The red frame was not stored for later: once the context exists the widget still shows the
    // clear colour, so a host has to send the frame again after showing.
    const QImage shown = grab(widget);
    EXPECT_TRUE(pixelNear(shown, { 10, 10 }, clearColour()));
}

TEST_F(PlayerWidgetTest, InitialisationIsLoggedAtDebugWithItsSourceLocation)
{
    ShownWidget shown;
    const auto debug = log.atLevel(spdlog::level::debug);
    ASSERT_EQ(debug.size(), 2u) << log.dump();
    EXPECT_EQ(debug[0].message, "编译着色器...");
    EXPECT_EQ(debug[1].message, "着色器编译完成");
    for (const LogRecord& record : debug) {
        EXPECT_EQ(record.function, "initializeGL");
        EXPECT_NE(record.file.find("PlayerGLWidget.cpp"), std::string::npos) << record.file;
        EXPECT_GT(record.line, 0);
    }
    // Different, rising line numbers show that each record holds the place of its own log call and
    // not one common location.
    EXPECT_LT(debug[0].line, debug[1].line);
    EXPECT_EQ(log.records().size(), 2u) << log.dump();
    EXPECT_TRUE(PlayerGLWidgetTestAccess::isInit(*player(shown.widget)));
}

TEST_F(PlayerWidgetTest, ShowsTheClearColourUntilTheFirstFrame)
{
    ShownWidget shown;
    const QImage image = grab(shown.widget);
    ASSERT_EQ(image.size(), windowSize);
    // Two opposite corners and the middle of the 64 x 48 widget, so a viewport that covers only
    // part of it is noticed.
    for (QPoint at : { QPoint(0, 0), QPoint(32, 24), QPoint(63, 47) })
        EXPECT_TRUE(pixelNear(image, at, clearColour()));
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(*player(shown.widget)), nullptr);
}

TEST_F(PlayerWidgetTest, FramesCoverTheWholeWidgetTopRowAtTheTop)
{
    ShownWidget shown;
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    // Only row 0 is red. Stretched from 8 to 48 rows, each image row covers 6 widget rows: y = 1
    // lies in row 0 and must be red, y = 30 in row 5 and y = 47 in row 7 are blue. An upside-down
    // picture would put red at y = 47.
    for (int x = 0; x < 8; ++x)
        image.setPixelColor(x, 0, Qt::red);
    refreshRGBAImage(shown.widget, image);
    const QImage shownImage = grab(shown.widget);
    EXPECT_TRUE(pixelNear(shownImage, { 32, 1 }, Qt::red));
    EXPECT_TRUE(pixelNear(shownImage, { 0, 47 }, Qt::blue));
    EXPECT_TRUE(pixelNear(shownImage, { 63, 30 }, Qt::blue));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, OtherFormatsAreConvertedAndTheCallersImageIsLeftAlone)
{
    ShownWidget shown;
    const QColor colour(200, 40, 90);
    const QImage::Format formats[] = { QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                       QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16,
                                       QImage::Format_RGBA8888 };
    for (QImage::Format format : formats) {
        SCOPED_TRACE(format);
        QImage image = solidImage({ 6, 6 }, colour, format);
        // A deep copy on purpose. A plain assignment would share the pixels with `image`, and then
        // any write access would detach it and move the address compared below.
        const QImage before = image.copy();
        const uchar* bits = image.constBits();

        refreshRGBAImage(shown.widget, image);
        EXPECT_EQ(image.format(), format);
        EXPECT_EQ(image, before);
        // Equal content is not enough: the same address shows that the caller's buffer was neither
        // converted in place nor replaced by a private copy.
        EXPECT_EQ(image.constBits(), bits) << "the caller's image was detached";
        // RGB16 keeps 5/6 bits per channel.
        EXPECT_TRUE(pixelNear(grab(shown.widget), { 20, 20 }, before.pixelColor(0, 0), 1));
    }
    EXPECT_TRUE(log.atLevel(spdlog::level::warn).empty()) << log.dump();
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, NullImageKeepsThePreviousPicture)
{
    ShownWidget shown;
    QImage red = solidImage({ 4, 4 }, Qt::red);
    refreshRGBAImage(shown.widget, red);
    log.clear();

    QImage null;
    refreshRGBAImage(shown.widget, null);
    ASSERT_EQ(log.records().size(), 1u) << log.dump();
    EXPECT_EQ(log.records()[0].level, spdlog::level::warn);
    EXPECT_EQ(log.records()[0].message, "Image is null");
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, Qt::red));
    // The refused image neither clears the current renderer nor replaces it, which is why the red
    // picture is still drawn.
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(*player(shown.widget)),
              PlayerGLWidgetTestAccess::rgba(*player(shown.widget)));
}

TEST_F(PlayerWidgetTest, NullImageAsFirstFrameShowsTheClearColourNotAnEmptyTexture)
{
    ShownWidget shown;
    QImage null;
    refreshRGBAImage(shown.widget, null);
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, clearColour()));
}

TEST_F(PlayerWidgetTest, FramesBeforeARepaintYieldOneRepaintOfTheLast)
{
    ShownWidget shown;
    PaintCounter counter;
    shown.widget->installEventFilter(&counter);
    // Paints still pending from showing the window are delivered here and then discarded from the
    // count, so it holds only what the ten frames cause.
    processEvents();
    counter.paints = 0;

    for (int i = 1; i <= 10; ++i) {
        // Each frame has its own colour, from (20, 235, 0) for i = 1 to (200, 55, 0) for i = 10.
        // The colour checked at the end therefore tells the last frame from all earlier ones.
        QImage frame = solidImage({ 4, 4 }, QColor(i * 20, 255 - i * 20, 0));
        refreshRGBAImage(shown.widget, frame);
    }
    EXPECT_EQ(counter.paints, 0) << "frames are not painted during the call";
    processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 5, 5 }, QColor(200, 55, 0)));
}

// Hosts pace themselves on frameSwapped; under Qt 6 the widget's picture
// reaches the window through the RHI backing store, which must still signal
// each composed frame.
TEST_F(PlayerWidgetTest, EachShownFrameIsFollowedByFrameSwapped)
{
    ShownWidget shown;
    int swaps = 0;
    QObject::connect(static_cast<QOpenGLWidget*>(shown.widget), &QOpenGLWidget::frameSwapped, [&] { ++swaps; });
    // Delivers the swaps that belong to showing the window, so they are not taken for those of the
    // first frame.
    processEvents();

    for (const QColor& colour : { QColor(Qt::red), QColor(Qt::blue) }) {
        SCOPED_TRACE(colour.name().toStdString());
        swaps = 0;
        QImage frame = solidImage({ 4, 4 }, colour);
        refreshRGBAImage(shown.widget, frame);
        // Runs the event loop until a swap is counted or 5 seconds have passed. The count is reset
        // before each frame, so a swap counted for red cannot satisfy the check for blue.
        EXPECT_TRUE(QTest::qWaitFor([&] { return swaps > 0; }, 5000)) << "no frameSwapped after the frame";
        EXPECT_TRUE(pixelNear(grab(shown.widget), { 5, 5 }, colour));
    }
}

TEST_F(PlayerWidgetTest, DestroyingANeverShownWidgetTouchesNoGL)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    // The renderers do not exist before GL initialisation, so destruction has no GL objects to
    // release and needs no context.
    EXPECT_EQ(PlayerGLWidgetTestAccess::rgba(*player(widget)), nullptr);
    EXPECT_EQ(PlayerGLWidgetTestAccess::yuv(*player(widget)), nullptr);
    QtMessages qt;
    destroyOpenGLWidget(widget);
    EXPECT_TRUE(log.records().empty()) << log.dump();
    EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join('\n').toStdString();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST_F(PlayerWidgetTest, UploadsLeaveTheHostsContextCurrentAndUntouched)
{
    ShownWidget shown;
    OffscreenGL host;
    QOpenGLFunctions* f = host.context()->functions();
    GLuint hostTexture = 0;
    f->glGenTextures(1, &hostTexture);
    f->glActiveTexture(GL_TEXTURE0);
    // Binds the host's texture to unit 0, the unit the RGBA renderer uses for its own texture. An
    // upload made in the host's context by mistake would replace this binding.
    f->glBindTexture(GL_TEXTURE_2D, hostTexture);

    QImage red = solidImage({ 4, 4 }, Qt::red);
    refreshRGBAImage(shown.widget, red);
    EXPECT_EQ(QOpenGLContext::currentContext(), host.context());
    // The surface is checked as well as the context, because making the right context current on
    // another surface would send the host's drawing elsewhere.
    EXPECT_EQ(host.context()->surface(), host.surface());
    GLint bound = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), hostTexture);
    EXPECT_EQ(host.drainErrors(), 0);

    // With no context current beforehand, destruction has none to restore and must end with none
    // current. This is the counterpart of the case above, where the host's context had to come
    // back.
    host.context()->doneCurrent();
    destroyOpenGLWidget(shown.widget);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "release must not leave the widget's context current";
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, TwoWidgetsKeepTheirOwnPictures)
{
    ShownWidget first;
    ShownWidget second;
    QImage red = solidImage({ 4, 4 }, Qt::red);
    QImage blue = solidImage({ 4, 4 }, Qt::blue);
    QImage green = solidImage({ 4, 4 }, Qt::green);
    refreshRGBAImage(first.widget, red);
    refreshRGBAImage(second.widget, blue);

    // With the second widget's context current, a frame for the first must
    // still land in the first.
    static_cast<QOpenGLWidget*>(second.widget)->makeCurrent();
    refreshRGBAImage(first.widget, green);
    // The upload has to switch to the first widget's context and then return to the one it found,
    // even though that belongs to another player widget.
    EXPECT_EQ(QOpenGLContext::currentContext(), static_cast<QOpenGLWidget*>(second.widget)->context());
    static_cast<QOpenGLWidget*>(second.widget)->doneCurrent();

    EXPECT_TRUE(pixelNear(grab(first.widget), { 30, 30 }, Qt::green));
    EXPECT_TRUE(pixelNear(grab(second.widget), { 30, 30 }, Qt::blue));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, MovingToAnotherWindowKeepsBothPictures)
{
    // Which kind of frame came last; switching to the other afterwards goes
    // through a frame its renderer refuses, so it shows what it last received.
    struct Case
    {
        const char* name;
        bool yuvLast;
    };
    const Case cases[] = {
        { "YUV frame shown", true },
        { "RGBA frame shown", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtMessages qt;
        ShownWidget shown;
        QImage rgba(8, 6, QImage::Format_RGBA8888);
        // The largest components are 7 * 30 = 210, 5 * 40 = 200 and 200, the smallest 0, so all
        // colours are valid. Neighbouring pixels differ, which lets the exact comparison notice a
        // shifted or flipped picture.
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width(); ++x)
                rgba.setPixelColor(x, y, QColor(x * 30, y * 40, 200 - x * 20));
        Image_YUV420P yuv;
        yuv.width = 8;
        yuv.height = 6;
        yuv.yData = patternPlane(8, 6, 1);
        yuv.uData = patternPlane(4, 3, 2);
        yuv.vData = patternPlane(4, 3, 3);
        QImage null;
        Image_YUV420P shortPlane = yuv;
        // Cuts the 4 x 3 plane from 12 bytes to 1, so the frame is refused. Truncating detaches
        // the byte array, which leaves the plane in `yuv` whole.
        shortPlane.vData.truncate(1);
        auto pushYuv = [&](Image_YUV420P& frame) { refreshYUV420Image(shown.widget, &frame); };
        auto pushRgba = [&](QImage& image) { refreshRGBAImage(shown.widget, image); };

        // Both renderers receive a picture, the one that is to stay hidden first. Its picture is
        // grabbed now because it cannot be seen during the move.
        c.yuvLast ? pushRgba(rgba) : pushYuv(yuv);
        const QImage otherBefore = grab(shown.widget);
        c.yuvLast ? pushYuv(yuv) : pushRgba(rgba);
        const QImage before = grab(shown.widget);

        QWidget otherWindow;
        // Stops the test unless the move really gave the widget a new context; with the old one
        // still in use the comparisons below would prove nothing.
        ASSERT_TRUE(movedWithANewContext(shown.widget, otherWindow, windowSize));
        EXPECT_TRUE(sameImage(grab(shown.widget), before));
        PlayerGLWidget& widget = *player(shown.widget);
        // One branch is cast to the base class because the two renderer types have no common type
        // the conditional operator could pick by itself.
        EXPECT_EQ(PlayerGLWidgetTestAccess::current(widget),
                  c.yuvLast ? static_cast<ShaderBase*>(PlayerGLWidgetTestAccess::yuv(widget))
                            : PlayerGLWidgetTestAccess::rgba(widget));
        EXPECT_TRUE(log.errors().empty()) << log.dump();

        // A refused frame still makes its renderer current but uploads nothing. What appears is
        // the picture that renderer kept, which shows that the hidden one survived the move too.
        c.yuvLast ? pushRgba(null) : pushYuv(shortPlane);
        EXPECT_TRUE(sameImage(grab(shown.widget), otherBefore));

        // Destroyed while `qt` still listens, so a warning about GL objects released in the wrong
        // context would be caught by the next check.
        destroyOpenGLWidget(shown.widget);
        EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join('\n').toStdString();
        // Drops the record of the refused frame, which must not count in the next case's check for
        // errors.
        log.clear();
    }
}

// The RGBA picture of each kind of image survives the move, alpha included:
// RGB32 and ARGB32 are kept in their own byte order, which the new texture
// must present as the old one did.
TEST_F(PlayerWidgetTest, MovingToAnotherWindowKeepsTheRgbaPictureOfEveryFormat)
{
    struct Case
    {
        const char* name;
        QImage::Format format;
    };
    const Case cases[] = {
        { "RGBA8888", QImage::Format_RGBA8888 },
        { "RGB32, unused byte not 0xff", QImage::Format_RGB32 },
        { "ARGB32 with alpha", QImage::Format_ARGB32 },
        { "ARGB32_Premultiplied", QImage::Format_ARGB32_Premultiplied },
        { "RGB888, converted", QImage::Format_RGB888 },
    };
    const QSize size(8, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uchar> memory(size_t(size.width()) * 4 * size.height());
        // Since 37 is odd, the 192 bytes all differ. The fourth byte of the first pixel is 3 * 37
        // + 11 = 122, so alpha and RGB32's unused byte are not simply 0xff.
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = uchar(i * 37 + 11);
        // The image only wraps `memory`, which has to outlive it. The stride stays at 32 bytes for
        // RGB888 too, although its rows use just 24 of them.
        QImage image(memory.data(), size.width(), size.height(), size.width() * 4, c.format);
        ShownWidget shown;
        refreshRGBAImage(shown.widget, image);
        auto* gl = static_cast<QOpenGLWidget*>(shown.widget);
        // Draws through the renderer directly, so the widget's context must be made current by
        // hand. The renderer is looked up on every call because the lambda runs again after the
        // move, when an earlier pointer may no longer be valid.
        const auto drawnWithAlpha = [&] {
            gl->makeCurrent();
            const QImage drawn = drawToRgba8888(*PlayerGLWidgetTestAccess::rgba(*player(shown.widget)), size);
            gl->doneCurrent();
            return drawn;
        };
        const QImage before = grab(shown.widget);
        const QImage beforeWithAlpha = drawnWithAlpha();

        QWidget otherWindow;
        ASSERT_TRUE(movedWithANewContext(shown.widget, otherWindow, windowSize));
        EXPECT_TRUE(sameImage(grab(shown.widget), before));
        EXPECT_EQ(drawnWithAlpha(), beforeWithAlpha);
        EXPECT_TRUE(log.errors().empty()) << log.dump();
        destroyOpenGLWidget(shown.widget);
    }
}

TEST_F(PlayerWidgetTest, MovingAWidgetThatShowedNothingStillShowsNothing)
{
    ShownWidget shown;
    QWidget otherWindow;
    ASSERT_TRUE(movedWithANewContext(shown.widget, otherWindow, windowSize));
    // A move must not make a renderer current when no frame has been received; the widget would
    // then have a renderer to draw but no picture.
    EXPECT_EQ(PlayerGLWidgetTestAccess::current(*player(shown.widget)), nullptr);
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, clearColour()));

    // The new renderers work as fresh ones.
    QImage blue = solidImage({ 4, 4 }, Qt::blue);
    refreshRGBAImage(shown.widget, blue);
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, Qt::blue));
    destroyOpenGLWidget(shown.widget);
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(PlayerWidgetTest, UnloadableShadersStillCountAsInitialised)
{
    // Unregisters the shader files so that loading them fails while the widget initialises.
    qCleanupResources_resShaderCode();
    ShownWidget shown;
    // Registered again right after initialisation has run in the constructor above. The
    // registration is shared by the whole process, and later tests need the shaders.
    qInitResources_resShaderCode();

    EXPECT_EQ(log.withMessage("加载着色器代码失败").size(), 2u) << log.dump();
    EXPECT_TRUE(PlayerGLWidgetTestAccess::isInit(*player(shown.widget)));
    log.clear();

    // The frame reaches the renderer, which has no texture to put it in.
    QImage red = solidImage({ 4, 4 }, Qt::red);
    refreshRGBAImage(shown.widget, red);
    // No such record means the frame passed the widget's own check. The refusal comes one step
    // later, from the renderer, whose texture 0 was never registered.
    EXPECT_TRUE(log.withMessage("OpenGLWidget未初始化").empty());
    EXPECT_EQ(log.withMessage("错误的纹理编号:0").size(), 1u) << log.dump();
    EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, clearColour()));
}

TEST_F(PlayerWidgetTest, CallsFromAnotherThreadAreRefusedAndChangeNothing)
{
    ShownWidget shown;
    QImage red = solidImage({ 4, 4 }, Qt::red);
    refreshRGBAImage(shown.widget, red);
    QPointer<QWidget> alive = shown.widget;
    log.clear();

    QImage blue = solidImage({ 4, 4 }, Qt::blue);
    // These values are drawn as about (255, 0, 1), nearly the red already shown. For the YUV entry
    // it is therefore the check of the current renderer, not the pixel, that would reveal an
    // accepted frame.
    Image_YUV420P frame = uniformFrame(4, 4, 76, 85, 255);
    struct Entry
    {
        std::string name;
        std::function<void()> call;
    };
    const Entry entries[] = {
        { "refreshRGBAImage", [&] { refreshRGBAImage(shown.widget, blue); } },
        { "refreshYUV420Image", [&] { refreshYUV420Image(shown.widget, &frame); } },
        { "destroyOpenGLWidget", [&] { destroyOpenGLWidget(shown.widget); } },
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        log.clear();
        onWorkerThread(entry.call);
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message,
                  entry.name + ": called from another thread; it must be called on the widget's (GUI) thread");
        // Fatal, unlike the checks before it, because the lines that follow use the widget.
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(PlayerGLWidgetTestAccess::current(*player(shown.widget)),
                  PlayerGLWidgetTestAccess::rgba(*player(shown.widget)));
        EXPECT_TRUE(pixelNear(grab(shown.widget), { 30, 30 }, Qt::red));
    }
}

TEST_F(PlayerWidgetTest, CreatingOnAnotherThreadGivesNoWidget)
{
    QWidget* made = nullptr;
    // `made` starts as nullptr, so a null result alone would not prove that the call returned. The
    // flag does.
    bool called = false;
    onWorkerThread([&] {
        made = createOpenGLWidget(nullptr);
        called = true;
    });
    ASSERT_TRUE(called);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(log.records().size(), 1u) << log.dump();
    EXPECT_EQ(log.records()[0].level, spdlog::level::err);
    EXPECT_EQ(log.records()[0].message,
              "createOpenGLWidget: called from another thread; it must be called on the GUI thread");
}

// Uses no fixture, since the test itself takes the default logger away and puts it back.
TEST(WithoutDefaultLogger, EveryCallStillWorks)
{
    // Holding this reference keeps the logger alive while spdlog forgets it, so it can be
    // installed again after each case.
    const std::shared_ptr<spdlog::logger> saved = spdlog::default_logger();
    struct Case
    {
        const char* name;
        std::function<void()> dropLogger;
    };
    const Case cases[] = {
        { "set_default_logger(nullptr)", [] { spdlog::set_default_logger(nullptr); } },
        { "drop_all", [] { spdlog::drop_all(); } },
        { "shutdown", [] { spdlog::shutdown(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dropLogger();
        // Confirms that this way of dropping really leaves no default logger. Otherwise the calls
        // below would just log normally and the case would test nothing.
        ASSERT_EQ(spdlog::default_logger_raw(), nullptr);

        // Each call below writes a record at some level.
        QImage red = solidImage({ 4, 4 }, Qt::red);
        QImage null;
        Image_YUV420P shortPlane = uniformFrame(4, 4, 76, 85, 255);
        shortPlane.vData.truncate(1);
        destroyOpenGLWidget(nullptr);
        refreshRGBAImage(nullptr, red);
        refreshYUV420Image(nullptr, nullptr);
        QWidget* widget = createOpenGLWidget(nullptr);
        // Comes before the window is shown, so it takes the path that drops the frame with a
        // warning. The clear colour two lines on confirms that nothing was kept.
        refreshRGBAImage(widget, red);
        const auto window = showInWindow(widget, windowSize);
        EXPECT_TRUE(pixelNear(grab(widget), { 30, 30 }, clearColour()));
        refreshRGBAImage(widget, red);
        EXPECT_TRUE(pixelNear(grab(widget), { 30, 30 }, Qt::red));
        refreshRGBAImage(widget, null);
        // The first YUV frame is a refused one, so it switches to a renderer that has no picture
        // yet, and the red one disappears.
        refreshYUV420Image(widget, &shortPlane);
        onWorkerThread([&] { refreshRGBAImage(widget, red); });
        // The clear colour covers both calls above: the short frame uploaded nothing, and the red
        // frame from the worker thread was refused, as accepting it would have brought red back.
        EXPECT_TRUE(pixelNear(grab(widget), { 30, 30 }, clearColour()));
        destroyOpenGLWidget(widget);

        // Restored inside the loop, so the next case again starts with a logger to drop.
        spdlog::set_default_logger(saved);
    }
}
