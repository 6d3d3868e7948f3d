// Playback as the user sees it in the figures and messages: dropped frames,
// file names in any encoding, damaged and truncated files.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>

namespace {

struct DropCase
{
    const char* name;
    int framesPerSecond;
    bool paced;
};

class DropTest : public testing::TestWithParam<DropCase>
{
};

// 300 tiny frames, more than the GUI side can show in the time given: paced at
// 1000 fps the late ones go, unpaced the worker overtakes the GUI and the
// newest frame wins. Either way every frame is shown or counted as dropped.
TEST_P(DropTest, CountsEveryFrameNotShown)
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
    EXPECT_GT(dropped, 0) << stats.toStdString();
    EXPECT_GT(shown, 0) << stats.toStdString();
    EXPECT_EQ(shown + dropped, total) << stats.toStdString();
}

const DropCase dropCases[] = {{"LateWhenPaced", 1000, true}, {"OvertakenWhenUnpaced", 25, false}};
INSTANTIATE_TEST_SUITE_P(Player, DropTest, testing::ValuesIn(dropCases),
                         [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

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
    const ProcessResult result = runProgram(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/caf?.mkv --frames 3 --stats"),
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

} // namespace
