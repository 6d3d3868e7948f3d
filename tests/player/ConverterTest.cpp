// The player's frame converter driven in-process on clips the ffmpeg tool makes,
// held to FFmpeg's own accurate conversion of the same pictures.
#include "ConverterCheck.h"
#include "convert/FrameConverter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTransform>

#include <vector>

namespace {

// Tolerance against FFmpeg's accurate conversion: rounding in the 8-bit
// intermediate planes and the widget's three-decimal coefficients stay within
// it; an unwritten column, a missed range expansion or a wrong matrix do not.
constexpr int colourTolerance = 4;

const PathChoice allChoices[] = {PathChoice::Auto, PathChoice::Yuv420, PathChoice::Rgba};

// Colours that change only down the picture, slowly enough for any chroma
// upsampling, and stay well away from black: a column left unwritten, filled
// from a neighbouring row or with garbage stands out. The bottom rows are flat:
// at odd sizes FFmpeg's own scaler makes and reads the corner chroma sample
// its own way, which is no fault of the converter's.
QString rowGradient(QSize size)
{
    return QStringLiteral("color=s=%1x%2:r=25,format=rgb24,"
                          "geq=r='40+64*min(Y/H,0.5)':g='180-64*min(Y/H,0.5)':b='100+48*min(Y/H,0.5)'")
        .arg(evenSize(size).width())
        .arg(evenSize(size).height());
}

struct SweepSource
{
    const char* name;
    const char* matrix;
    const char* range;
};

const SweepSource sweepSources[] = {
    {"bt601_full", "bt601", "pc"},
    {"bt601_limited", "bt601", "tv"},
    {"bt709_limited", "bt709", "tv"},
};

std::vector<int> sweepWidths()
{
    std::vector<int> widths;
    for (int width = 1; width <= 64; ++width)
        widths.push_back(width);
    for (int width : {426, 640, 854, 1280, 1366, 1920})
        widths.push_back(width);
    return widths;
}

class WidthSweepTest : public testing::TestWithParam<int>
{
};

// SIMD converters write whole blocks and may skip a narrow tail: every width
// must convert without writing past its buffers (the sanitizer build checks)
// and with every column, the last included, as FFmpeg converts it. The odd
// height also keeps the picture's size unrounded.
TEST_P(WidthSweepTest, EveryColumnMatchesFfmpegOnEveryPath)
{
    const QSize size(GetParam(), 63);
    ClipMaker maker;
    for (const SweepSource& source : sweepSources) {
        ReferenceClip clip;
        QString error;
        ASSERT_TRUE(clip.make(maker, QLatin1String(source.name),
                              clipEncoding(rowGradient(size), size, 1, "yuv420p", source.matrix, source.range), &error))
            << error.toStdString();
        const QImage reference = clip.reference();
        for (PathChoice choice : allChoices) {
            SCOPED_TRACE(std::string(source.name) + " --path " + pathChoiceName(choice));
            FrameConverter converter;
            ConvertedFrame frame;
            ASSERT_TRUE(converter.convert(clip.picture(), choice, frame)) << converter.errorString().toStdString();
            ASSERT_EQ(checkLayout(frame, size), QString());
            EXPECT_EQ(compareWithReference(frame, reference, colourTolerance), QString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Converter, WidthSweepTest, testing::ValuesIn(sweepWidths()),
                         [](const testing::TestParamInfo<int>& info) { return "w" + std::to_string(info.param); });

// Red, green and blue ramps across and down the picture, the whole 0..255 range
// of each, gentle enough per pixel for any chroma upsampling.
QString fullGradient(QSize size)
{
    return QStringLiteral("color=s=%1x%2:r=25,format=rgb24,"
                          "geq=r='255*X/W':g='255*Y/H':b='255-255*(X+Y)/(W+H)'")
        .arg(size.width())
        .arg(size.height());
}

// A one-picture clip of the full gradient at `size`, stored as `pixelFormat`.
bool makeGradientClip(const ClipMaker& maker, ReferenceClip& clip, QSize size, const char* pixelFormat,
                      const char* matrix, const char* range, const char* codec, QString* error)
{
    return clip.make(maker, QStringLiteral("gradient"),
                     clipEncoding(fullGradient(evenSize(size)), size, 1, pixelFormat, matrix, range, codec), error);
}

struct AccuracyCase
{
    const char* name;
    const char* pixelFormat;
    const char* matrix;
    const char* range;
    const char* codec;
    const char* autoRoute; // the route --path auto takes
    const char* yuvRoute;  // the route --path yuv takes
};

class AccuracyTest : public testing::TestWithParam<AccuracyCase>
{
};

// Every route keeps every pixel within the tolerance of FFmpeg's accurate
// conversion, and --path auto takes the cheapest correct route for the source.
TEST_P(AccuracyTest, EveryRouteMatchesFfmpegsAccurateConversion)
{
    const AccuracyCase& source = GetParam();
    const QSize size(640, 360);
    ClipMaker maker;
    ReferenceClip clip;
    QString error;
    ASSERT_TRUE(makeGradientClip(maker, clip, size, source.pixelFormat, source.matrix, source.range, source.codec,
                                 &error))
        << error.toStdString();
    const QImage reference = clip.reference();
    const struct
    {
        PathChoice choice;
        const char* route;
    } expectations[] = {
        {PathChoice::Auto, source.autoRoute},
        {PathChoice::Yuv420, source.yuvRoute},
        {PathChoice::Rgba, "rgba swscale"},
    };
    for (const auto& expected : expectations) {
        SCOPED_TRACE(std::string("--path ") + pathChoiceName(expected.choice));
        FrameConverter converter;
        ConvertedFrame frame;
        ASSERT_TRUE(converter.convert(clip.picture(), expected.choice, frame))
            << converter.errorString().toStdString();
        EXPECT_EQ(frame.route, QLatin1String(expected.route));
        ASSERT_EQ(checkLayout(frame, size), QString());
        EXPECT_EQ(compareWithReference(frame, reference, colourTolerance), QString());
    }
}

// The cheap routes must not wash out colour, which a plain 4-level tolerance
// would not notice on a grey: the sources are full-range ramps of every channel.
const AccuracyCase accuracyCases[] = {
    {"Yuv420pBt601Full", "yuv420p", "bt601", "pc", "ffv1", "yuv copy", "yuv copy"},
    {"Yuvj420pMjpeg", "yuvj420p", "bt601", "pc", "mjpeg", "yuv copy", "yuv copy"},
    {"Yuv420pBt601Limited", "yuv420p", "bt601", "tv", "ffv1", "yuv range", "yuv range"},
    {"Yuv420pBt709Limited", "yuv420p", "bt709", "tv", "ffv1", "yuv matrix", "yuv matrix"},
    {"Yuv420pBt709Full", "yuv420p", "bt709", "pc", "ffv1", "yuv matrix", "yuv matrix"},
    {"Yuv420pFccLimited", "yuv420p", "fcc", "tv", "ffv1", "yuv matrix", "yuv matrix"},
    {"Yuv420pSmpte240mLimited", "yuv420p", "smpte240m", "tv", "ffv1", "yuv matrix", "yuv matrix"},
    {"Yuv420pBt2020Limited", "yuv420p", "bt2020", "tv", "ffv1", "yuv matrix", "yuv matrix"},
    {"Yuv422pBt709Limited", "yuv422p", "bt709", "tv", "ffv1", "rgba swscale", "yuv swscale"},
    {"Yuv444pBt601Limited", "yuv444p", "bt601", "tv", "ffv1", "rgba swscale", "yuv swscale"},
    {"Yuv420p10Bt709Limited", "yuv420p10le", "bt709", "tv", "ffv1", "rgba swscale", "yuv swscale"},
    {"Nv12Bt601Limited", "nv12", "bt601", "tv", "rawvideo", "rgba swscale", "yuv swscale"},
    {"Rgb", "bgr0", "bt601", "pc", "ffv1", "rgba swscale", "yuv swscale"},
};
INSTANTIATE_TEST_SUITE_P(Converter, AccuracyTest, testing::ValuesIn(accuracyCases),
                         [](const testing::TestParamInfo<AccuracyCase>& info) { return std::string(info.param.name); });

struct OwnershipCase
{
    const char* name;
    const char* matrix;
    const char* range;
    PathChoice choice;
    int clockwiseRotation;
};

class BufferOwnershipTest : public testing::TestWithParam<OwnershipCase>
{
protected:
    // Four pictures, alternately reddish and bluish.
    void SetUp() override
    {
        const OwnershipCase& source = GetParam();
        const QSize size(96, 64);
        QString error;
        const QString graph =
            QStringLiteral("color=s=%1x%2:r=25,format=rgb24,geq=r='if(mod(N,2),40,220)':g=90:b='if(mod(N,2),220,40)'")
                .arg(size.width())
                .arg(size.height());
        ASSERT_TRUE(m_clip.make(m_maker, QStringLiteral("alternating"),
                                clipEncoding(graph, size, 4, "yuv420p", source.matrix, source.range), &error))
            << error.toStdString();
    }

    ClipMaker m_maker;
    ReferenceClip m_clip;
};

// Bytes as the widget would read them, copied out.
// The pixels only: an RGBA picture's lines keep the pool's padding, which
// nothing writes and nothing reads.
QByteArray contents(const ConvertedFrame& frame)
{
    if (frame.path == PushPath::Rgba) {
        QByteArray pixels;
        const int lineBytes = frame.rgba.width() * frame.rgba.depth() / 8;
        for (int y = 0; y < frame.rgba.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(frame.rgba.constScanLine(y)), lineBytes);
        return pixels;
    }
    return frame.yuv.yData + frame.yuv.uData + frame.yuv.vData;
}

const void* firstByte(const ConvertedFrame& frame)
{
    return frame.path == PushPath::Rgba ? static_cast<const void*>(frame.rgba.constBits())
                                        : static_cast<const void*>(frame.yuv.yData.constData());
}

// A frame handed on (to a mailbox, to the widget) keeps its pixels while the
// converter makes the next ones; one nobody holds any more is written again
// instead of a new one being allocated, turned pictures included.
TEST_P(BufferOwnershipTest, HeldFramesStayIntactAndReleasedBuffersAreReused)
{
    const OwnershipCase& source = GetParam();
    FrameConverter converter;
    ConvertedFrame frame;
    ASSERT_TRUE(converter.convert(m_clip.picture(), source.choice, frame, source.clockwiseRotation));
    const ConvertedFrame held = frame;
    const QByteArray heldContents = contents(held);

    QString error;
    ASSERT_TRUE(m_clip.next(&error)) << error.toStdString();
    ASSERT_TRUE(converter.convert(m_clip.picture(), source.choice, frame, source.clockwiseRotation));
    EXPECT_NE(firstByte(frame), firstByte(held));
    const void* const unheld = firstByte(frame);
    for (int picture = 2; picture < 4; ++picture) {
        ASSERT_TRUE(m_clip.next(&error)) << error.toStdString();
        ASSERT_TRUE(converter.convert(m_clip.picture(), source.choice, frame, source.clockwiseRotation));
        EXPECT_EQ(firstByte(frame), unheld) << "picture " << picture << " did not reuse the released buffer";
        const QImage upright = m_clip.reference().transformed(QTransform().rotate(source.clockwiseRotation));
        EXPECT_EQ(compareWithReference(frame, upright, colourTolerance), QString());
    }
    EXPECT_TRUE(contents(held) == heldContents) << "a held frame was written into";
}

// Scaled down to fit an odd size, on every route, turned or not: the planes
// are laid out for the smaller size, and the picture is still the clip's.
TEST_P(BufferOwnershipTest, PicturesScaledDownKeepTheirLayoutAndColours)
{
    const OwnershipCase& source = GetParam();
    const QSize shown(37, 25);
    FrameConverter converter;
    ConvertedFrame frame;
    ASSERT_TRUE(converter.convert(m_clip.picture(), source.choice, frame, source.clockwiseRotation, shown))
        << converter.errorString().toStdString();
    EXPECT_EQ(checkLayout(frame, shown), QString());
    const QImage upright = m_clip.reference().transformed(QTransform().rotate(source.clockwiseRotation));
    EXPECT_EQ(compareWithReference(frame, upright.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                   colourTolerance),
              QString());
}

const OwnershipCase ownershipCases[] = {
    {"YuvCopy", "bt601", "pc", PathChoice::Auto, 0},
    {"YuvRange", "bt601", "tv", PathChoice::Auto, 0},
    {"YuvMatrix", "bt709", "tv", PathChoice::Auto, 0},
    {"YuvSwscale", "bt709", "tv", PathChoice::Yuv420, 0},
    {"RgbaSwscale", "bt709", "tv", PathChoice::Rgba, 0},
    {"YuvMatrixTurned", "bt709", "tv", PathChoice::Auto, 90},
    {"RgbaSwscaleTurned", "bt709", "tv", PathChoice::Rgba, 270},
};
INSTANTIATE_TEST_SUITE_P(Converter, BufferOwnershipTest, testing::ValuesIn(ownershipCases),
                         [](const testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.name); });

struct ThreadsCase
{
    const char* name;
    const char* pixelFormat;
    const char* range;
    PathChoice choice;
    const char* route;
};

class ConverterThreadsTest : public testing::TestWithParam<ThreadsCase>
{
};

// Sharing a picture between threads changes no byte of the result.
TEST_P(ConverterThreadsTest, GiveTheSameBytesAsOneThread)
{
    const ThreadsCase& source = GetParam();
    const QSize size(333, 187);
    ClipMaker maker;
    ReferenceClip clip;
    QString error;
    ASSERT_TRUE(makeGradientClip(maker, clip, size, source.pixelFormat, "bt709", source.range, "ffv1", &error))
        << error.toStdString();
    FrameConverter oneThread(1, 1);
    FrameConverter threeThreads(3, 3);
    ConvertedFrame single;
    ConvertedFrame shared;
    ASSERT_TRUE(oneThread.convert(clip.picture(), source.choice, single));
    ASSERT_TRUE(threeThreads.convert(clip.picture(), source.choice, shared));
    EXPECT_EQ(shared.route, QLatin1String(source.route));
    EXPECT_TRUE(contents(shared) == contents(single));
}

const ThreadsCase threadsCases[] = {
    {"MatrixLimited", "yuv420p", "tv", PathChoice::Yuv420, "yuv matrix"},
    {"MatrixFull", "yuv420p", "pc", PathChoice::Yuv420, "yuv matrix"},
    {"SwscaleRgba", "yuv420p", "tv", PathChoice::Rgba, "rgba swscale"},
    {"SwscaleYuv", "yuv422p", "tv", PathChoice::Yuv420, "yuv swscale"},
};
INSTANTIATE_TEST_SUITE_P(Converter, ConverterThreadsTest, testing::ValuesIn(threadsCases),
                         [](const testing::TestParamInfo<ThreadsCase>& info) { return std::string(info.param.name); });

// The converter keeps its working rows from picture to picture: a BT.601
// picture after a BT.709 one (a new file, a splice) must not take on what the
// BT.709 one left in them.
TEST(ConverterSourceChangeTest, ABt601PictureAfterABt709OneIsConvertedAsBt601)
{
    const QSize size(320, 180);
    ClipMaker maker;
    ReferenceClip bt709;
    ReferenceClip bt601;
    QString error;
    ASSERT_TRUE(makeGradientClip(maker, bt709, size, "yuv420p", "bt709", "tv", "ffv1", &error)) << error.toStdString();
    ClipMaker otherMaker;
    ASSERT_TRUE(makeGradientClip(otherMaker, bt601, size, "yuv420p", "bt601", "tv", "ffv1", &error))
        << error.toStdString();
    FrameConverter converter;
    ConvertedFrame frame;
    ASSERT_TRUE(converter.convert(bt709.picture(), PathChoice::Auto, frame));
    ASSERT_EQ(frame.route, QLatin1String("yuv matrix"));
    ASSERT_TRUE(converter.convert(bt601.picture(), PathChoice::Auto, frame));
    ASSERT_EQ(frame.route, QLatin1String("yuv range"));
    EXPECT_EQ(compareWithReference(frame, bt601.reference(), colourTolerance), QString());
}

} // namespace
