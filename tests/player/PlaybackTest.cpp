// Playback as the user sees it in the figures and messages: dropped frames,
// file names in any encoding, damaged and truncated files.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

struct DropCase
{
    const char* name;
    int framesPerSecond;
    bool paced;
    bool drops;
};

class DropTest : public testing::TestWithParam<DropCase>
{
};

// 300 tiny frames. Paced at 1000 fps, more than the GUI side can show, the
// late ones go and count as dropped. Unpaced, the worker waits for the GUI to
// take each one, so every frame is shown.
TEST_P(DropTest, ShowsOrCountsEveryFrame)
{
    const DropCase& dropCase = GetParam();
    ClipMaker maker;
    QString error;
    const int total = 300;
    const QString file =
        maker.make(QStringLiteral("many.mkv"),
                   lavfiInput(QStringLiteral("testsrc2=s=64x48:r=%1").arg(dropCase.framesPerSecond))
                       + QStringList{QStringLiteral("-frames:v"), QString::number(total), QStringLiteral("-c:v"),
                                     QStringLiteral("ffv1")},
                   &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    QStringList arguments{file, QStringLiteral("--frames"), QString::number(10 * total), QStringLiteral("--stats")};
    if (!dropCase.paced)
        arguments << QStringLiteral("--unpaced");
    const ProcessResult result = runPlayer(arguments);
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString& stats = result.standardOutput;
    const int shown = statsValue(stats, QStringLiteral("frames"));
    const int dropped = statsValue(stats, QStringLiteral("dropped"));
    if (dropCase.drops)
        EXPECT_GT(dropped, 0) << stats.toStdString();
    else
        EXPECT_EQ(dropped, 0) << stats.toStdString();
    EXPECT_GT(shown, 0) << stats.toStdString();
    EXPECT_EQ(shown + dropped + statsValue(stats, QStringLiteral("skipped")), total) << stats.toStdString();
}

const DropCase dropCases[] = {{"LateWhenPaced", 1000, true, true}, {"AllShownWhenUnpaced", 25, false, false}};
INSTANTIATE_TEST_SUITE_P(Player, DropTest, testing::ValuesIn(dropCases),
                         [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// 3,000 small H.264 pictures with B-frames at 1000 fps, more than the GUI
// side can show, played twice in the same run: with decoding skipped as
// pictures come late, and with --decode-all. Skipping passes over pictures in
// the decoder, so that fewer are decoded only to be dropped; either way every
// picture is shown, dropped or skipped, and counted once.
TEST(DecodeSkipTest, LatePicturesAreSkippedInTheDecoderRatherThanDropped)
{
    ClipMaker maker;
    QString error;
    const int total = 3000;
    const QString file = maker.make(
        QStringLiteral("fast.mp4"),
        lavfiInput(QStringLiteral("testsrc2=s=320x240:r=1000"))
            + QStringList{QStringLiteral("-frames:v"), QString::number(total), QStringLiteral("-c:v"),
                          QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                          QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"), QStringLiteral("50"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
        &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    struct Counts
    {
        int shown;
        int dropped;
        int skipped;
    };
    const auto play = [&](const QStringList& extra) {
        const ProcessResult result =
            runPlayer(QStringList{file, QStringLiteral("--frames"), QString::number(10 * total),
                                  QStringLiteral("--stats")}
                      + extra);
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QString& stats = result.standardOutput;
        const Counts counts{statsValue(stats, QStringLiteral("frames")), statsValue(stats, QStringLiteral("dropped")),
                            statsValue(stats, QStringLiteral("skipped"))};
        EXPECT_EQ(counts.shown + counts.dropped + counts.skipped, total) << stats.toStdString();
        EXPECT_GT(counts.shown, 0) << stats.toStdString();
        return counts;
    };
    const Counts skipping = play({});
    const Counts decodingAll = play({QStringLiteral("--decode-all")});
    EXPECT_GT(skipping.skipped, 0);
    EXPECT_EQ(decodingAll.skipped, 0);
    EXPECT_GT(decodingAll.dropped, 0);
    EXPECT_LT(skipping.dropped, decodingAll.dropped);
}

// "café.mkv" in Latin-1: not valid UTF-8, so no QString holds it.
TEST(FileNameTest, OpensANameThatIsNotUtf8)
{
    ClipMaker maker;
    QString error;
    const QString made = maker.make(QStringLiteral("clip.mkv"),
                                    lavfiInput(QStringLiteral("testsrc2=s=64x48:r=25:d=0.2"))
                                        + QStringList{QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                                    &error);
    ASSERT_FALSE(made.isEmpty()) << error.toStdString();
    const QByteArray latin1Name = QFile::encodeName(maker.path(QString())) + "/caf\xe9.mkv";
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), latin1Name.constData()), 0);

    // QProcess would encode the name as UTF-8; the shell's glob hands over the bytes on disk.
    // Unpaced, so that a loaded machine drops none of the three pictures as late.
    const ProcessResult result = runProgram(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/caf?.mkv --frames 3 --unpaced --stats"),
                                    QStringLiteral(PLAYER_EXECUTABLE), maker.path(QString())});
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(statsValue(result.standardOutput, QStringLiteral("frames")), 3) << result.standardOutput.toStdString();
}

// How a good clip is spoilt.
enum class Damage { CutInHalf, Scrambled };

struct DamageCase
{
    const char* name;
    const char* file;
    Damage damage;
    int exitCode;
    const char* ffmpegWords; // what FFmpeg's log says about it
    bool countsDecodeErrors;
};

QByteArray damaged(QByteArray bytes, Damage damage)
{
    if (damage == Damage::CutInHalf)
        return bytes.left(bytes.size() / 2);
    for (int i = bytes.size() / 3; i < bytes.size() / 3 + 3000 && i < bytes.size(); i += 7)
        bytes[i] = char(bytes[i] ^ 0x5a);
    return bytes;
}

class DamageTest : public testing::TestWithParam<DamageCase>
{
};

TEST_P(DamageTest, SaysWhatFfmpegSaysAndCountsTheErrors)
{
    const DamageCase& damageCase = GetParam();
    ClipMaker maker;
    QString error;
    const QString good = maker.make(QLatin1String(damageCase.file),
                                    lavfiInput(QStringLiteral("testsrc2=s=320x240:r=25:d=2"))
                                        + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                                    &error);
    ASSERT_FALSE(good.isEmpty()) << error.toStdString();
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray spoilt = damaged(file.readAll(), damageCase.damage);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(spoilt), spoilt.size());
    file.close();

    const ProcessResult result = runPlayer({good, QStringLiteral("--frames"), QStringLiteral("1000"),
                                            QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, damageCase.exitCode) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QLatin1String(damageCase.ffmpegWords)))
        << result.standardError.toStdString();
    if (damageCase.countsDecodeErrors) {
        EXPECT_GT(statsValue(result.standardOutput, QStringLiteral("decode_errors")), 0)
            << result.standardOutput.toStdString();
        EXPECT_TRUE(result.standardError.contains(QLatin1String("decode error"))) << result.standardError.toStdString();
    }
}

// The MP4 muxer writes its index last, so half a file has none.
const DamageCase damageCases[] = {
    {"Mp4CutBeforeItsIndex", "clip.mp4", Damage::CutInHalf, 1, "moov atom not found", false},
    {"RawH264CutMidFrame", "clip.h264", Damage::CutInHalf, 0, "error while decoding MB", true},
    {"ScrambledMatroska", "clip.mkv", Damage::Scrambled, 0, "[h264 @", true},
};
INSTANTIATE_TEST_SUITE_P(Player, DamageTest, testing::ValuesIn(damageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Only a lower bound on time: a clock restarted when the first picture of a
// pass is taken, rather than shown, plays the last one of each pass for one
// swap and this run in about 2 s.
TEST(LoopClockTest, TheLastPictureOfAPassStaysForItsDuration)
{
    ClipMaker maker;
    QString error;
    const QString clip = maker.make(QStringLiteral("two.mkv"),
                                    lavfiInput(QStringLiteral("testsrc2=s=160x120:r=1"))
                                        + QStringList{QStringLiteral("-frames:v"), QStringLiteral("2"),
                                                      QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                                    &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    QElapsedTimer timer;
    timer.start();
    // Five pictures 1 s apart: the fifth is due 4 s after the first.
    const ProcessResult result =
        runPlayer({clip, QStringLiteral("--loop"), QStringLiteral("--frames"), QStringLiteral("5"), QStringLiteral("--stats")});
    const qint64 elapsed = timer.elapsed();
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(statsValue(result.standardOutput, QStringLiteral("frames")), 5) << result.standardOutput.toStdString();
    EXPECT_GE(elapsed, 3800);
}

struct SpliceCase
{
    const char* name;
    double secondPartStart; // the first part runs from 0 to 3 s
    double thirdPartStart;
};

class SpliceTest : public testing::TestWithParam<SpliceCase>
{
};

// Three 3 s MPEG-TS parts joined byte for byte, as a recording or a broadcast
// splice does, with timestamps that jump forward and back. Each jump starts
// the clock again at the next picture, so the whole plays in about 9 s, by
// the player's clock from its first picture to its last (start-up, which a
// loaded machine stretches, left out); waiting out a jump forward would take
// 4 s more or an hour.
TEST_P(SpliceTest, PlaysThroughTimestampJumpsInRealTime)
{
    const SpliceCase& splice = GetParam();
    ClipMaker maker;
    QString error;
    QByteArray joined;
    const double starts[] = {0.0, splice.secondPartStart, splice.thirdPartStart};
    for (int part = 0; part < 3; ++part) {
        const QString file = maker.make(
            QStringLiteral("part%1.ts").arg(part),
            lavfiInput(QStringLiteral("testsrc2=s=320x240:r=25:d=3"))
                + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                              QStringLiteral("yuv420p"), QStringLiteral("-output_ts_offset"),
                              QString::number(starts[part])},
            &error);
        ASSERT_FALSE(file.isEmpty()) << error.toStdString();
        QFile input(file);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        joined += input.readAll();
    }
    QFile output(maker.path(QStringLiteral("spliced.ts")));
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    ASSERT_EQ(output.write(joined), joined.size());
    output.close();

    const ProcessResult result =
        runPlayer({output.fileName(), QStringLiteral("--frames"), QStringLiteral("100000"), QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString& stats = result.standardOutput;
    const int shown = statsValue(stats, QStringLiteral("frames"));
    const int dropped = statsValue(stats, QStringLiteral("dropped"));
    EXPECT_EQ(shown + dropped + statsValue(stats, QStringLiteral("skipped")), 225) << stats.toStdString();
    // Rushing past a jump would drop most of a part (75 pictures); a loaded
    // machine drops some late ones.
    EXPECT_LE(dropped, 20) << stats.toStdString();
    EXPECT_LT(secondsShown(stats), 11.5) << stats.toStdString();
}

// An hour forward and back; a few seconds forward, then back into the part
// before (0.4 s, ten pictures).
const SpliceCase spliceCases[] = {{"AnHourForwardAndBack", 3603.0, 6.0}, {"SecondsForwardAndBack", 7.0, 9.6}};
INSTANTIATE_TEST_SUITE_P(Player, SpliceTest, testing::ValuesIn(spliceCases),
                         [](const testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// The player shows pictures only; a file with sound says so, once, and plays.
TEST(AudioNoticeTest, SaysOnceThatNoSoundIsPlayed)
{
    ClipMaker maker;
    QString error;
    const QString clip =
        maker.make(QStringLiteral("with-sound.mkv"),
                   lavfiInput(QStringLiteral("testsrc2=s=160x120:r=25:d=1"))
                       + lavfiInput(QStringLiteral("sine=d=1"))
                       + QStringList{QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-c:a"),
                                     QStringLiteral("flac")},
                   &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const ProcessResult result = runPlayer({clip, QStringLiteral("--frames"), QStringLiteral("10"), QStringLiteral("--loop")});
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(result.standardError.count(QStringLiteral("plays no sound")), 1) << result.standardError.toStdString();
}

} // namespace
