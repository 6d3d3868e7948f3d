// When a decoder passes over work: the stage DecodeSkipPolicy gives after
// each report of pictures gone by and pictures dropped.
#include "PlayerRun.h"
#include "playback/DecodeSkipPolicy.h"
#include "source/FfmpegSource.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>
#include <vector>

namespace {

using Policy = DecodeSkipPolicy;

struct Report
{
    int pictures;
    int dropped;
    DecodeSkip expected;
};

struct PolicyCase
{
    const char* name;
    std::vector<Report> reports;
};

class SkipPolicyTest : public testing::TestWithParam<PolicyCase>
{
};

TEST_P(SkipPolicyTest, StageFollowsTheDrops)
{
    DecodeSkipPolicy policy;
    const std::vector<Report>& reports = GetParam().reports;
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(policy.observe(reports[i].pictures, reports[i].dropped), reports[i].expected) << "report " << i;
        EXPECT_EQ(policy.stage(), reports[i].expected) << "report " << i;
    }
}

constexpr DecodeSkip none = DecodeSkip::None;
constexpr DecodeSkip nonReference = DecodeSkip::NonReference;
constexpr DecodeSkip allButKey = DecodeSkip::AllButKey;
constexpr int window = Policy::windowPictures;
constexpr int forNonReference = Policy::dropsForNonReference;
constexpr int forAllButKey = Policy::dropsForAllButKey;

const PolicyCase policyCases[] = {
    {"DropsInOneWindowEscalateAtOnce",
     {{1, 0, none}, {1, forNonReference - 1, none}, {1, 1, nonReference}, {1, forAllButKey - 1, nonReference},
      {1, 1, allButKey}, {1, window, allButKey}}},
    // Each stage judges drops of its own: those that made the first stage do not count toward the next.
    {"EachStageStartsAFreshWindow", {{1, forAllButKey, nonReference}, {1, forAllButKey - 1, nonReference}}},
    // The same drops spread over two windows are the odd late picture.
    {"DropsSpreadOverWindowsAreTolerated",
     {{window - 1, forNonReference - 1, none}, {1, 0, none}, {1, forNonReference - 1, none}}},
    {"CleanWindowsStepDownOneStageAtATime",
     {{1, forNonReference, nonReference}, {1, forAllButKey, allButKey}, {window, 0, allButKey},
      {window, 0, allButKey}, {window, 0, allButKey}, {window, 0, nonReference}, {window, 0, nonReference},
      {window, 0, nonReference}, {window, 0, nonReference}, {window, 0, none}, {window, 0, none}}},
    // A late picture in between starts the count of clean windows again.
    {"ADropRestartsTheCleanRun",
     {{1, forNonReference, nonReference}, {window, 0, nonReference}, {window, 0, nonReference},
      {window, 0, nonReference}, {window, 1, nonReference}, {window, 0, nonReference}, {window, 0, nonReference},
      {window, 0, nonReference}, {window, 0, none}}},
    // Under all but key frames a report spans a key frame interval: its windows all count.
    {"AReportSpanningWindowsCountsThemAll",
     {{1, forNonReference, nonReference}, {1, forAllButKey, allButKey}, {Policy::cleanWindows * window, 0,
      nonReference}}},
    {"NoDropsNoSkipping", {{10 * window, 0, none}, {window, forNonReference - 1, none}}},
};

INSTANTIATE_TEST_SUITE_P(Player, SkipPolicyTest, testing::ValuesIn(policyCases),
                         [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

struct KeyFrameCase
{
    const char* name;
    int keyFrameInterval; // -g, in pictures
    bool keyFramesAlone;  // what the decoder does when asked for all but key frames
};

// By its name: gtest would print the case's bytes, padding included, which valgrind calls uninitialised.
void PrintTo(const KeyFrameCase& keyFrameCase, std::ostream* out)
{
    *out << keyFrameCase.name;
}

class KeyFramesAloneTest : public testing::TestWithParam<KeyFrameCase>
{
};

// Asked for key frames alone after 40 pictures of 200 (no B-frames), the
// decoder passes over the pictures between key frames only where these come
// often enough for key frames alone to show a tile as much as it showed
// while late; where a key frame comes every 2 s it passes over nothing more
// than the non-reference frames, of which there are none here.
TEST_P(KeyFramesAloneTest, OnlyWhereKeyFramesComeOften)
{
    constexpr int total = 200;
    constexpr int before = 40;
    ClipMaker maker;
    QString error;
    const QString clip = maker.make(
        QStringLiteral("clip.mp4"),
        lavfiInput(QStringLiteral("testsrc2=s=160x90:r=25"))
            + QStringList{QStringLiteral("-frames:v"), QString::number(total), QStringLiteral("-c:v"),
                          QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                          QStringLiteral("-g"), QString::number(GetParam().keyFrameInterval),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
        &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    FfmpegSource source(QFile::encodeName(clip));
    ASSERT_TRUE(source.open()) << source.errorString().toStdString();
    SourceFrame frame;
    int read = 0;
    for (; read < before && source.read(frame); ++read) {
    }
    ASSERT_EQ(read, before);
    source.setDecodeSkip(DecodeSkip::AllButKey);
    while (source.read(frame))
        ++read;
    const int keyFramesAfter = (total - before) / GetParam().keyFrameInterval;
    if (GetParam().keyFramesAlone) {
        EXPECT_LE(read, before + keyFramesAfter + GetParam().keyFrameInterval) << "skipped " << source.skippedCount();
        EXPECT_EQ(read + source.skippedCount(), total);
    } else {
        EXPECT_EQ(read, total);
        EXPECT_EQ(source.skippedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Player, KeyFramesAloneTest,
                         testing::Values(KeyFrameCase{"EveryFifthPicture", 5, true},
                                         KeyFrameCase{"EveryTwoSeconds", 50, false}),
                         [](const testing::TestParamInfo<KeyFrameCase>& info) { return std::string(info.param.name); });

} // namespace
