// Pictures scaled down to the size they are shown at, on the worker, against
// the widget's own filter on the full picture at the same scale: fine checks
// and lines (the quality probe's patterns) show no more aliasing, as the grey
// deviation of the widget's framebuffer says.
#include "GreyLevels.h"
#include "base/FfmpegSupport.h"
#include "convert/FrameConverter.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <gtest/gtest.h>

#include <QOpenGLWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Pattern = uint8_t (*)(int x, int y);

uint8_t checks(int x, int y)
{
    return ((x / 2 + y / 2) % 2) ? 255 : 0;
}

uint8_t lines(int x, int)
{
    return (x % 2) ? 255 : 0;
}

// A decoder's full-range yuv420p picture of `pattern` in luma, neutral chroma.
FramePtr picture(QSize size, Pattern pattern)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    frame->color_range = AVCOL_RANGE_JPEG;
    frame->colorspace = AVCOL_SPC_BT470BG;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame->data[0][y * frame->linesize[0] + x] = pattern(x, y);
    for (int plane = 1; plane < 3; ++plane)
        std::fill_n(frame->data[plane], frame->linesize[plane] * ((size.height() + 1) / 2), uint8_t(128));
    return frame;
}


struct ScaleCase
{
    const char* name;
    QSize frame;
    QSize shown;
    Pattern pattern;
};

class DownscaleQualityTest : public testing::TestWithParam<ScaleCase>
{
protected:
    void SetUp() override
    {
        m_video = qobject_cast<QOpenGLWidget*>(createOpenGLWidget(nullptr));
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_video);
        m_window.resize(GetParam().shown);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_video->isValid(); }, 20000));
        ASSERT_EQ(m_video->size() * m_video->devicePixelRatioF(), GetParam().shown);
    }
    void TearDown() override { destroyOpenGLWidget(m_video); }

    // The grey deviation the widget shows for the picture, converted within `limit`.
    double shownDeviation(const AVFrame& frame, QSize limit)
    {
        ConvertedFrame converted;
        EXPECT_TRUE(m_converter.convert(frame, PathChoice::Yuv420, converted, 0, limit))
            << m_converter.errorString().toStdString();
        EXPECT_EQ(converted.size(), limit.isValid() ? limit : QSize(frame.width, frame.height));
        refreshYUV420Image(m_video, &converted.yuv);
        return greyLevelsOf(m_video->grabFramebuffer()).deviation;
    }

    QWidget m_window;
    QOpenGLWidget* m_video = nullptr;
    FrameConverter m_converter;
};

TEST_P(DownscaleQualityTest, AliasesNoMoreThanTheWidgetsOwnFilter)
{
    const ScaleCase& param = GetParam();
    const FramePtr frame = picture(param.frame, param.pattern);
    ASSERT_TRUE(frame);
    const double widgets = shownDeviation(*frame, {});
    const double scaled = shownDeviation(*frame, param.shown);
    RecordProperty("widget_deviation", std::to_string(widgets));
    RecordProperty("scaled_deviation", std::to_string(scaled));
    std::printf("%s: the widget's own filter %.1f, scaled down first %.1f\n", param.name, widgets, scaled);
    // A tenth of a grey level for rounding.
    EXPECT_LE(scaled, widgets + 0.1);
}

// 478x268: a tile of a 4x4 wall of 1920x1080; 960x540: half a window.
INSTANTIATE_TEST_SUITE_P(
    Downscale, DownscaleQualityTest,
    testing::Values(ScaleCase{"Checks1080pInAWallTile", {1920, 1080}, {478, 268}, checks},
                    ScaleCase{"Lines1080pInAWallTile", {1920, 1080}, {478, 268}, lines},
                    ScaleCase{"Checks1080pInHalfAWindow", {1920, 1080}, {960, 540}, checks},
                    ScaleCase{"Lines1080pInHalfAWindow", {1920, 1080}, {960, 540}, lines},
                    ScaleCase{"Checks720pInAWallTile", {1280, 720}, {478, 268}, checks},
                    ScaleCase{"Lines720pInAWallTile", {1280, 720}, {478, 268}, lines},
                    ScaleCase{"Checks360pInAWallTile", {640, 360}, {478, 268}, checks},
                    ScaleCase{"Lines360pInAWallTile", {640, 360}, {478, 268}, lines}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

} // namespace
