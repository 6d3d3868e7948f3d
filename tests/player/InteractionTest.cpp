// The player driven through its window as a user drives it (xdotool keys,
// clicks, hiding and showing the window), judged by when it ends, what it
// counts and what it shows.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>

namespace {

QStringList keys(const QString& key)
{
    return {QStringLiteral("key"), QStringLiteral("--window"), QStringLiteral("WINDOW"), key};
}

// A 320x240 H.264 clip of testsrc2 at 25 fps.
QString makeMovingClip(const ClipMaker& maker, double seconds, QString* error)
{
    return maker.make(QStringLiteral("moving.mkv"),
                      lavfiInput(QStringLiteral("testsrc2=s=320x240:r=25:d=%1").arg(seconds))
                          + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                        QStringLiteral("yuv420p")},
                      error);
}

QStringList playToTheEnd(const QString& clip)
{
    // --frames only makes the player exit at the end; the clip has fewer.
    return {clip, QStringLiteral("--frames"), QStringLiteral("100000"), QStringLiteral("--stats")};
}

// Unmapping the window, as minimising does, stops painting: no frameSwapped
// comes. The clock keeps running, the pictures due meanwhile are dropped, and
// the clip still ends about when it would have.
TEST(HiddenWindowTest, PlaybackKeepsTheClockWhileTheWindowIsUnmapped)
{
    ClipMaker maker;
    QString error;
    const QString clip = makeMovingClip(maker, 10, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const InteractiveRun run = runPlayerWith(
        playToTheEnd(clip), {{2500, {QStringLiteral("windowunmap"), QStringLiteral("WINDOW")}},
                             {3000, {QStringLiteral("windowmap"), QStringLiteral("WINDOW")}}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QString& stats = run.result.standardOutput;
    EXPECT_EQ(picturesThrough(stats), 250) << stats.toStdString();
    // 3 s hidden at 25 fps: about 75 pictures were due while nothing was painted
    // (dropped, and once the decoder learns of it, partly skipped).
    EXPECT_GE(statsValue(stats, QStringLiteral("dropped")) + statsValue(stats, QStringLiteral("skipped")), 50)
        << stats.toStdString();
    // Waiting for the window instead would end 3 s late: about 13 s from the
    // first picture shown to the last, by the player's clock, not 10.
    EXPECT_LT(secondsShown(stats), 12.0) << stats.toStdString();
}

struct ShownSizeCase
{
    const char* name;
    QStringList keys; // pressed 2 s apart, from 2 s after the window appears; q 2 s after the last
    const char* pushed;
};

class ShownSizeTest : public testing::TestWithParam<ShownSizeCase>
{
};

// The 1080p test pattern in a 960x540 video area comes at the area's size;
// full screen (the f key), at its own. The first picture comes whole, before
// the window has taken its size, so the run lasts long enough on a loaded
// machine for many more to follow each key.
TEST_P(ShownSizeTest, TheSingleWindowPushesPicturesAtTheSizeTheyAreShown)
{
    QList<UserAction> actions;
    for (const QString& key : GetParam().keys)
        actions.append({2000, keys(key)});
    actions.append({2000, keys(QStringLiteral("q"))});
    const InteractiveRun run =
        runPlayerWith({QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--video-size"),
                       QStringLiteral("960x540"), QStringLiteral("--quit-after"), QStringLiteral("60"),
                       QStringLiteral("--stats")},
                      actions);
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QString& stats = run.result.standardOutput;
    EXPECT_TRUE(stats.contains(QStringLiteral("size=1920x1080 pushed=%1 ").arg(QLatin1String(GetParam().pushed))))
        << stats.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Player, ShownSizeTest,
                         testing::Values(ShownSizeCase{"Windowed", {}, "960x540"},
                                         ShownSizeCase{"FullScreen", {QStringLiteral("f")}, "1920x1080"},
                                         ShownSizeCase{"FullScreenAndBack",
                                                       {QStringLiteral("f"), QStringLiteral("f")}, "960x540"}),
                         [](const testing::TestParamInfo<ShownSizeCase>& info) { return std::string(info.param.name); });

class PauseTest : public testing::TestWithParam<const char*>
{
};

// Paused for 2 s of a 3 s clip: the clock stops, so nothing is late or
// dropped for the paused time, and the clip ends 2 s later. The title says it is paused.
TEST_P(PauseTest, StopsTheClockAndDropsNothing)
{
    ClipMaker maker;
    QString error;
    const QString clip = makeMovingClip(maker, 3, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const QString key = QLatin1String(GetParam());
    const QStringList title{QStringLiteral("getwindowname"), QStringLiteral("WINDOW")};
    const InteractiveRun run =
        runPlayerWith(playToTheEnd(clip), {{500, keys(key)}, {300, title}, {1700, keys(key)}, {300, title}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QString& stats = run.result.standardOutput;
    const int dropped = statsValue(stats, QStringLiteral("dropped"));
    EXPECT_EQ(picturesThrough(stats), 75) << stats.toStdString();
    // A clock running on while paused would drop about 50; a machine under
    // heavy load drops some late ones.
    EXPECT_LE(dropped, 15) << stats.toStdString();
    EXPECT_GE(run.millisecondsShown, 4500);
    // The picture stays, so the title says so.
    ASSERT_EQ(run.actionOutputs.size(), 4);
    EXPECT_TRUE(run.actionOutputs[1].contains(QLatin1String("paused"))) << run.actionOutputs[1].toStdString();
    EXPECT_FALSE(run.actionOutputs[3].contains(QLatin1String("paused"))) << run.actionOutputs[3].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Player, PauseTest, testing::Values("space", "p"));

// One picture every 5 s, picture n a flat grey of level 18 n: the
// screenshot's grey tells which picture is shown, and the next one is not
// due before these cases are over.
constexpr int greyStep = 18;
constexpr int greyPictures = 14;
constexpr int greyPictureSeconds = 5;

QString makeGreyStepClip(const ClipMaker& maker, QString* error)
{
    return maker.make(QStringLiteral("grey.mkv"),
                      lavfiInput(QStringLiteral("color=c=black:s=160x120:r=1/%1,format=gray,geq=lum=N*%2")
                                     .arg(greyPictureSeconds)
                                     .arg(greyStep))
                          + QStringList{QStringLiteral("-frames:v"), QString::number(greyPictures),
                                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                        QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                      error);
}

struct PictureCase
{
    const char* name;
    QStringList keys;   // pressed 300 ms apart
    int framesShown;    // the player stops (and writes its screenshot) after this many
    int expectedPicture;
};

class PictureChoiceTest : public testing::TestWithParam<PictureCase>
{
};

TEST_P(PictureChoiceTest, ShowsThePictureOfTheNewPositionAtOnce)
{
    const PictureCase& pictureCase = GetParam();
    ClipMaker maker;
    QString error;
    const QString clip = makeGreyStepClip(maker, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const QString shot = maker.path(QStringLiteral("shot.png"));
    QList<UserAction> actions;
    for (const QString& key : pictureCase.keys)
        actions << UserAction{300, keys(key)};
    const InteractiveRun run = runPlayerWith(
        {clip, QStringLiteral("--frames"), QString::number(pictureCase.framesShown), QStringLiteral("--screenshot"),
         shot},
        actions);
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    // Before the second picture of the clip would have been due.
    EXPECT_LT(run.millisecondsShown, (greyPictureSeconds - 1) * 1000);
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const int grey = image.pixelColor(image.width() / 2, image.height() / 2).green();
    EXPECT_EQ(int(std::lround(double(grey) / greyStep)), pictureCase.expectedPicture) << "grey " << grey;
}

// Right/Left: 10 s (two pictures), Up/Down: 60 s (twelve), from the
// position last asked for.
const PictureCase pictureCases[] = {
    {"StepsOneFrameWhilePaused", {QStringLiteral("space"), QStringLiteral("period")}, 2, 1},
    {"StepPausesFirst", {QStringLiteral("period"), QStringLiteral("period")}, 3, 2},
    {"SeeksForwardWhilePlaying", {QStringLiteral("Right")}, 2, 2},
    {"SeeksForwardWhilePaused", {QStringLiteral("space"), QStringLiteral("Right")}, 2, 2},
    {"SeeksBackWhilePaused", {QStringLiteral("space"), QStringLiteral("Up"), QStringLiteral("Left")}, 3, 10},
    {"SeeksBackAMinute", {QStringLiteral("Up"), QStringLiteral("Down")}, 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Player, PictureChoiceTest, testing::ValuesIn(pictureCases),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A raw H.264 stream has no timestamps to seek by: a seek key leaves it
// playing (less the pictures already made), where a seek that fails in
// FFmpeg would have left it at its end.
TEST(UnseekableSourceTest, PlaysOnWhereItIs)
{
    ClipMaker maker;
    QString error;
    const QString clip = maker.make(QStringLiteral("raw.h264"),
                                    lavfiInput(QStringLiteral("testsrc2=s=320x240:r=25:d=3"))
                                        + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                                    &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const InteractiveRun run = runPlayerWith(playToTheEnd(clip), {{1000, keys(QStringLiteral("Right"))}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    // Left at its end, it would have passed over the 50 pictures after the key.
    const QString& stats = run.result.standardOutput;
    EXPECT_GE(picturesThrough(stats), 70)
        << stats.toStdString();
    EXPECT_GE(run.millisecondsShown, 2500);
}

} // namespace
