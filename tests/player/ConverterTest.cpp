// The player's frame converter driven in-process on clips the ffmpeg tool makes,
// held to FFmpeg's own accurate conversion of the same pictures.
#include "ConverterCheck.h"
#include "FrameConverter.h"

#include <gtest/gtest.h>

#include <QColor>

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

} // namespace
