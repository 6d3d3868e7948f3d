// Frames larger than the widget: a filtered picture, not aliasing, on both
// paths; after the widget shrinks under a paused picture; after the context
// is re-created; at odd sizes.
#include "GLTestSupport.h"
#include "GreyLevels.h"
#include "LogCapture.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QWidget>
#include <QtEndian>

#include <functional>

namespace {

// A small widget, its sides prime to the frame sizes, so that no scale
// factor is a power of two (where plain bilinear filtering happens to average).
constexpr QSize smallWidget(517, 291);
// A tile of a 4x4 wall on a 1080p screen: a 1080p frame is shown at just
// over 4x, and its chroma planes at just over 2x, each from one level alone.
constexpr QSize wallTile(478, 268);
// A filtered downscale of the patterns below is close to a uniform grey;
// one that reads level 0 alone shows them as moire, at a deviation near 85.
constexpr double greyDeviationLimit = 8.0;

using Pattern = std::function<uchar(int x, int y)>;

uchar checks(int x, int y)
{
    return ((x / 2 + y / 2) % 2) ? 255 : 0;
}

uchar lines(int x, int /*y*/)
{
    return (x % 2) ? 255 : 0;
}

QByteArray plane(QSize size, const Pattern& pattern)
{
    QByteArray bytes(size.width() * size.height(), Qt::Uninitialized);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            bytes[y * size.width() + x] = char(pattern(x, y));
    return bytes;
}

enum class Path { Rgba, Yuv };

// Shows `pattern` over a frame of `size`: as grey RGBA pixels, or as luma
// with the chroma planes given (neutral by default).
void push(QWidget* widget, Path path, QSize size, const Pattern& pattern, const Pattern& chroma = {},
          int chromaRowLength = 0)
{
    if (path == Path::Rgba) {
        QImage image(size, QImage::Format_RGBA8888);
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const uchar value = pattern(x, y);
                row[x] = qToLittleEndian(quint32(value) | quint32(value) << 8 | quint32(value) << 16 | 0xFF000000u);
            }
        }
        refreshRGBAImage(widget, image);
        return;
    }
    const QSize chromaSize(chromaRowLength ? chromaRowLength : size.width() / 2,
                           chromaRowLength ? (size.height() + 1) / 2 : size.height() / 2);
    const Pattern neutral = [](int, int) { return uchar(128); };
    Image_YUV420P frame;
    frame.width = size.width();
    frame.height = size.height();
    frame.yData = plane(size, pattern);
    frame.uData = plane(chromaSize, chroma ? chroma : neutral);
    frame.vData = plane(chromaSize, chroma ? chroma : neutral);
    refreshYUV420Image(widget, &frame);
}


::testing::AssertionResult filteredGrey(const QImage& shown)
{
    if (shown.isNull())
        return ::testing::AssertionFailure() << "nothing was grabbed";
    const GreyLevels levels = greyLevelsOf(shown);
    if (levels.deviation <= greyDeviationLimit && std::abs(levels.mean - 127.5) <= 8)
        return ::testing::AssertionSuccess();
    shown.save(QStringLiteral("minification-failure.png"));
    return ::testing::AssertionFailure() << "grey levels of mean " << levels.mean << " and deviation "
                                         << levels.deviation << " (a filtered picture: mean 127.5 +- 8, deviation <= "
                                         << greyDeviationLimit << "); saved as minification-failure.png";
}

struct AliasingCase
{
    const char* name;
    Path path;
    QSize frame;
    uchar (*pattern)(int, int);
    QSize widget = smallWidget;
};

class Minification : public ::testing::TestWithParam<AliasingCase>
{
protected:
    LogCapture log;
};

} // namespace

TEST_P(Minification, ShowsAFrameLargerThanTheWidgetFiltered)
{
    const AliasingCase& param = GetParam();
    QWidget* widget = createOpenGLWidget(nullptr);
    auto window = showInWindow(widget, param.widget);
    push(widget, param.path, param.frame, param.pattern);
    EXPECT_TRUE(filteredGrey(grab(widget)));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
    destroyOpenGLWidget(widget);
}

INSTANTIATE_TEST_SUITE_P(BothPathsBothPatterns, Minification,
                         ::testing::Values(AliasingCase{ "RgbaChecks1080p", Path::Rgba, { 1920, 1080 }, checks },
                                           AliasingCase{ "YuvChecks1080p", Path::Yuv, { 1920, 1080 }, checks },
                                           AliasingCase{ "RgbaLines4K", Path::Rgba, { 3840, 2160 }, lines },
                                           AliasingCase{ "YuvLines4K", Path::Yuv, { 3840, 2160 }, lines },
                                           AliasingCase{ "RgbaChecks1080pInAWallTile", Path::Rgba, { 1920, 1080 },
                                                         checks, wallTile },
                                           AliasingCase{ "YuvChecks1080pInAWallTile", Path::Yuv, { 1920, 1080 },
                                                         checks, wallTile },
                                           AliasingCase{ "YuvLines1080pInAWallTile", Path::Yuv, { 1920, 1080 }, lines,
                                                         wallTile }),
                         [](const ::testing::TestParamInfo<AliasingCase>& info) { return info.param.name; });

class MinificationAfterChange : public ::testing::TestWithParam<Path>
{
protected:
    // Shows 1080p checks at `first`, then resizes the window to `then` with
    // no new frame coming, and grabs what the widget shows.
    QImage pausedPictureAfterResize(QSize first, QSize then)
    {
        const QSize frame(1920, 1080);
        QWidget* widget = createOpenGLWidget(nullptr);
        auto window = showInWindow(widget, first);
        push(widget, GetParam(), frame, checks);
        processEvents();
        window->resize(then);
        processEvents();
        EXPECT_EQ(widget->size(), then);
        const QImage shown = grab(widget);
        destroyOpenGLWidget(widget);
        EXPECT_TRUE(log.errors().empty()) << log.dump();
        return shown;
    }

    LogCapture log;
};

// The frame first fits the widget, so it has level 0 alone; the widget then
// shrinks.
TEST_P(MinificationAfterChange, FiltersAPausedPictureWhenTheWidgetShrinks)
{
    EXPECT_TRUE(filteredGrey(pausedPictureAfterResize({ 1920, 1080 }, smallWidget)));
}

// In a wall's tile a 1080p picture is read from one level, a quarter of its
// size; shown larger again, it is read from the levels that size takes, not
// from that one: its 2x2 checks, which that level averages away, still show
// at 1.5x.
TEST_P(MinificationAfterChange, APausedPictureShownLargerIsNotReadFromTheTilesLevel)
{
    EXPECT_GT(greyLevelsOf(pausedPictureAfterResize(wallTile, { 1280, 720 })).deviation, 30.0)
        << "the checks were averaged away";
}

TEST_P(MinificationAfterChange, FiltersThePictureKeptOverAContextRecreation)
{
    QWidget* widget = createOpenGLWidget(nullptr);
    auto window = showInWindow(widget, smallWidget);
    push(widget, GetParam(), { 1920, 1080 }, checks);
    processEvents();
    QWidget otherWindow;
    ASSERT_TRUE(movedWithANewContext(widget, otherWindow, smallWidget));
    EXPECT_TRUE(filteredGrey(grab(widget)));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
    destroyOpenGLWidget(widget);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, MinificationAfterChange, ::testing::Values(Path::Rgba, Path::Yuv),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Rgba ? "Rgba" : "Yuv";
                         });

namespace {

struct OddCase
{
    const char* name;
    Path path;
    QSize frame;
    // Chroma rows as decoders size them for odd frames, rounded up; 0: rounded down.
    bool chromaRoundedUp;
};

class MinificationAtOddSizes : public ::testing::TestWithParam<OddCase>
{
protected:
    LogCapture log;
};

} // namespace

// Odd sides leave a column or row out of each level, and long thin frames
// run one side down to a single pixel levels before the other; the chroma
// planes carry checks too, so a skewed chroma level shows as colour.
TEST_P(MinificationAtOddSizes, ShowsTheFrameFiltered)
{
    const OddCase& param = GetParam();
    QWidget* widget = createOpenGLWidget(nullptr);
    auto window = showInWindow(widget, { 97, 61 });
    const int chromaRow = param.chromaRoundedUp ? (param.frame.width() + 1) / 2 : 0;
    push(widget, param.path, param.frame, checks, checks, chromaRow);
    EXPECT_TRUE(filteredGrey(grab(widget)));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
    destroyOpenGLWidget(widget);
}

INSTANTIATE_TEST_SUITE_P(OddAndThin, MinificationAtOddSizes,
                         ::testing::Values(OddCase{ "Rgba1023x767", Path::Rgba, { 1023, 767 }, false },
                                           OddCase{ "Yuv1022x766OddChroma", Path::Yuv, { 1022, 766 }, false },
                                           OddCase{ "Yuv1023x767ChromaRoundedUp", Path::Yuv, { 1023, 767 }, true },
                                           OddCase{ "Rgba2049x5", Path::Rgba, { 2049, 5 }, false },
                                           OddCase{ "Yuv5x2049", Path::Yuv, { 5, 2049 }, false }),
                         [](const ::testing::TestParamInfo<OddCase>& info) { return info.param.name; });
