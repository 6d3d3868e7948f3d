// The picture is shown the way FFmpeg's own tools show it: turned as its
// display matrix says, at its display aspect ratio (sample aspect included),
// with black bars around it in a video area of another shape, and in a window
// of its own display size where the screen has room.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <array>

namespace {

// Four flat quadrants tell every turn and flip apart.
const QString quadrants = QStringLiteral(
    "color=c=red:s=160x120:d=1[a];color=c=lime:s=160x120:d=1[b];color=c=blue:s=160x120:d=1[c];"
    "color=c=white:s=160x120:d=1[d];[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack[out0]");

// Telling red from white from blue; x264 and 4:2:0 stay far inside this.
constexpr int quadrantTolerance = 40;
// Bars are the container's own black.
constexpr int barTolerance = 8;

struct GeometryCase
{
    const char* name;
    QSize size;
    const char* pixelFormat; // x264 takes odd sizes in 4:4:4 only
    int sampleAspect;        // width of a sample over its height
    int rotate;              // the container's rotation tag, 0 for none
    const char* path;        // the player's push path
    double displayAspectRatio;
};

class GeometryTest : public testing::TestWithParam<GeometryCase>
{
};

Rgb rgbOf(const QColor& colour)
{
    return {colour.red(), colour.green(), colour.blue()};
}

QPoint pointIn(const QRect& rect, QPointF fraction)
{
    return QPoint(rect.left() + int(rect.width() * fraction.x()), rect.top() + int(rect.height() * fraction.y()));
}

std::string describe(const QColor& colour)
{
    return "(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", "
           + std::to_string(colour.blue()) + ")";
}

// A clip of the quadrants at `size`, with `sampleAspect` and, unless 0, the rotation tag `rotate`; empty on failure.
QString makeQuadrantsClip(const ClipMaker& maker, QSize size, const char* pixelFormat, int sampleAspect, int rotate,
                          QString* error)
{
    QString clip = maker.make(QStringLiteral("plain.mp4"),
                              lavfiInput(quadrants)
                                  + QStringList{QStringLiteral("-vf"),
                                                QStringLiteral("scale=%1:%2,setsar=%3")
                                                    .arg(size.width())
                                                    .arg(size.height())
                                                    .arg(sampleAspect),
                                                QStringLiteral("-frames:v"), QStringLiteral("3"), QStringLiteral("-c:v"),
                                                QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                                QLatin1String(pixelFormat)},
                              error);
    if (clip.isEmpty() || rotate == 0)
        return clip;
    // FFmpeg turns the tag into a display matrix when it copies the stream.
    return maker.make(QStringLiteral("rotated.mp4"),
                      {QStringLiteral("-i"), clip, QStringLiteral("-c"), QStringLiteral("copy"),
                       QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(rotate)},
                      error);
}

TEST_P(GeometryTest, ShowsThePictureUprightAtItsShapeWithBlackBars)
{
    const GeometryCase& geometry = GetParam();
    ClipMaker maker;
    QString error;
    const QString clip = makeQuadrantsClip(maker, geometry.size, geometry.pixelFormat, geometry.sampleAspect,
                                           geometry.rotate, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    // The ffmpeg tool turns pictures by the display matrix, as ffplay does; it leaves the sample aspect alone.
    const QString referencePath =
        maker.make(QStringLiteral("reference.png"), {QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1")},
                   &error);
    ASSERT_FALSE(referencePath.isEmpty()) << error.toStdString();
    const QImage reference(referencePath);
    ASSERT_FALSE(reference.isNull());

    const QString shotPath = maker.path(QStringLiteral("shot.png"));
    const ProcessResult result =
        runPlayer({clip, QStringLiteral("--path"), QLatin1String(geometry.path), QStringLiteral("--frames"),
                   QStringLiteral("3"), QStringLiteral("--screenshot"), shotPath, QStringLiteral("--video-size"),
                   QStringLiteral("960x540")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());

    const QRect shown = pictureRect(shot.size(), geometry.displayAspectRatio);
    const std::array<QPointF, 4> quadrantCentres{{{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}};
    for (const QPointF& centre : quadrantCentres) {
        const QColor meant = reference.pixelColor(pointIn(reference.rect(), centre));
        const QColor seen = shot.pixelColor(pointIn(shown, centre));
        EXPECT_LE(channelDistance(seen, rgbOf(meant)), quadrantTolerance)
            << "at " << centre.x() << ", " << centre.y() << " of the picture: seen " << describe(seen) << ", meant "
            << describe(meant);
    }
    // Just inside each edge the picture is there; just outside, on the bar side, it is black.
    const std::array<QPointF, 4> insideEdges{{{0.02, 0.5}, {0.98, 0.5}, {0.5, 0.02}, {0.5, 0.98}}};
    for (const QPointF& edge : insideEdges) {
        const QColor seen = shot.pixelColor(pointIn(shown, edge));
        EXPECT_GT(channelDistance(seen, {0, 0, 0}), barTolerance)
            << "picture missing at " << edge.x() << ", " << edge.y() << ": " << describe(seen);
    }
    const bool barsAtSides = shown.width() < shot.width() - 4;
    const std::array<QPoint, 2> barCentres =
        barsAtSides ? std::array<QPoint, 2>{{{shown.left() / 2, shot.height() / 2},
                                             {(shown.right() + shot.width()) / 2, shot.height() / 2}}}
                    : std::array<QPoint, 2>{{{shot.width() / 2, shown.top() / 2},
                                             {shot.width() / 2, (shown.bottom() + shot.height()) / 2}}};
    for (const QPoint& bar : barCentres) {
        const QColor seen = shot.pixelColor(bar);
        EXPECT_LE(channelDistance(seen, {0, 0, 0}), barTolerance)
            << "bar at " << bar.x() << ", " << bar.y() << " reads " << describe(seen);
    }
}

// 4:3 as it is, 8:3 with samples twice as wide, and on its side when turned by
// a quarter; odd sizes turn their rounded-up chroma planes too.
const GeometryCase geometryCases[] = {
    {"FourByThree", {320, 240}, "yuv420p", 1, 0, "auto", 4.0 / 3.0},
    {"Rotated90", {320, 240}, "yuv420p", 1, 90, "auto", 3.0 / 4.0},
    {"Rotated180", {320, 240}, "yuv420p", 1, 180, "auto", 4.0 / 3.0},
    {"Rotated270", {320, 240}, "yuv420p", 1, 270, "auto", 3.0 / 4.0},
    {"Anamorphic", {320, 240}, "yuv420p", 2, 0, "auto", 8.0 / 3.0},
    {"AnamorphicRotated90", {320, 240}, "yuv420p", 2, 90, "auto", 3.0 / 8.0},
    {"Rotated90Rgba", {320, 240}, "yuv420p", 1, 90, "rgba", 3.0 / 4.0},
    {"OddSizeRotated90Yuv", {321, 241}, "yuv444p", 1, 90, "yuv", 241.0 / 321.0},
    {"OddSizeRotated270Rgba", {321, 241}, "yuv444p", 1, 270, "rgba", 241.0 / 321.0},
};
INSTANTIATE_TEST_SUITE_P(Player, GeometryTest, testing::ValuesIn(geometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

struct VideoAreaCase
{
    const char* name;
    QSize size;
    int sampleAspect;
    int rotate;
    QStringList flags;
    QSize area; // the video area the window is to have; invalid: smaller than the frame, at its shape
};

class VideoAreaTest : public testing::TestWithParam<VideoAreaCase>
{
};

// The screenshot is the video area, bars included, so its size is the area's.
TEST_P(VideoAreaTest, IsThePictureSizeWhereTheScreenHasRoom)
{
    const VideoAreaCase& area = GetParam();
    ClipMaker maker;
    QString error;
    const QString clip = makeQuadrantsClip(maker, area.size, "yuv420p", area.sampleAspect, area.rotate, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const QString shotPath = maker.path(QStringLiteral("shot.png"));
    const ProcessResult result = runPlayer(QStringList{clip, QStringLiteral("--frames"), QStringLiteral("3"),
                                                       QStringLiteral("--screenshot"), shotPath}
                                           + area.flags);
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    if (area.area.isValid()) {
        EXPECT_EQ(shot.size(), area.area);
        return;
    }
    // Too large for any screen here: shrunk, at the picture's shape up to rounding.
    EXPECT_LT(shot.width(), area.size.width());
    EXPECT_LT(shot.height(), area.size.height());
    EXPECT_NEAR(double(shot.width()) / shot.height(), double(area.size.width()) / area.size.height(), 0.01);
}

// At its own size, stretched by its sample aspect, turned, given by the user,
// and larger than the screen.
const VideoAreaCase videoAreaCases[] = {
    {"OwnSize", {960, 540}, 1, 0, {}, {960, 540}},
    {"Anamorphic", {480, 540}, 2, 0, {}, {960, 540}},
    {"Rotated90", {640, 360}, 1, 90, {}, {360, 640}},
    {"Given", {960, 540}, 1, 0, {QStringLiteral("--video-size"), QStringLiteral("640x360")}, {640, 360}},
    {"LargerThanTheScreen", {4800, 2700}, 1, 0, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Player, VideoAreaTest, testing::ValuesIn(videoAreaCases),
                         [](const testing::TestParamInfo<VideoAreaCase>& info) { return std::string(info.param.name); });

} // namespace
