// The wall as a camera-wall user drives it, run as a process on an X server
// of its own: pages, a tile alone, pausing, snapshots, names on the tiles,
// and a lost stream's last picture that must not look live.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int flatTolerance = 24;

using Named = FlatColour;
using namespace flat;

QStringList key(const QString& name)
{
    return {QStringLiteral("key"), QStringLiteral("--window"), QStringLiteral("WINDOW"), name};
}

const QStringList title{QStringLiteral("getwindowname"), QStringLiteral("WINDOW")};

std::string describe(const QColor& colour)
{
    return "(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", "
           + std::to_string(colour.blue()) + ")";
}

// Flat looping clips of `colours`, in order.
QStringList flatClips(const ClipMaker& maker, const std::vector<Named>& colours)
{
    QStringList clips;
    for (const Named& colour : colours) {
        QString error;
        clips << makeFlatClip(maker, QLatin1String(colour.name), 50, &error);
        if (clips.last().isEmpty())
            ADD_FAILURE() << error.toStdString();
    }
    return clips;
}

void expectColourAt(const QImage& shot, QPoint point, const Named& colour, const char* where)
{
    const QColor seen = shot.pixelColor(point);
    EXPECT_LE(channelDistance(seen, colour.rgb), flatTolerance)
        << where << " reads " << describe(seen) << ", meant " << colour.name;
}

const std::vector<Named> fiveColours{red, lime, blue, yellow, magenta};

struct PageCase
{
    const char* name;
    QStringList arguments;
    QList<UserAction> actions;
};

class PageTest : public testing::TestWithParam<PageCase>
{
};

// Five inputs in a 2x2 grid: the fifth is on a page of its own, its other
// cells black. It plays only once its page is shown. Each tile stops after
// its first picture, so the run ends (and takes its screenshot) when the
// fifth has shown one, however long a loaded machine takes to get there.
TEST_P(PageTest, TheSecondPageShowsTheFifthInputAlone)
{
    ClipMaker maker;
    const QString shotPath = maker.path(QStringLiteral("page.png"));
    const InteractiveRun run =
        runPlayerWith(flatClips(maker, fiveColours)
                          + QStringList{QStringLiteral("--grid"), QStringLiteral("2x2"), QStringLiteral("--loop"),
                                        QStringLiteral("--screenshot"), shotPath, QStringLiteral("--stats")}
                          + GetParam().arguments,
                      GetParam().actions);
    // A run that never ended: whether the key went out, and the last total lines say how far it got.
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString() << "\nkeys sent: "
                                     << run.actionOutputs.size() << "\n"
                                     << run.result.standardOutput.right(1500).toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    const std::vector<Named> expected{magenta, black, black, black};
    for (int cell = 0; cell < 4; ++cell)
        expectColourAt(shot, wallCell(shot.size(), {2, 2}, cell).center(), expected[size_t(cell)],
                       ("cell " + std::to_string(cell)).c_str());
    const QString fifth = tileStatsLine(run.result.standardOutput, 5);
    EXPECT_GT(statsValue(fifth, QStringLiteral("frames")), 0) << fifth.toStdString();
}

// The first page's tiles are to have shown their picture before it turns:
// the key once the total line counts their four, the cycle 6 s after the
// start (start-up on a machine loaded to ten times its cores took more than 3 s).
const PageCase pageCases[] = {
    {"PageDown",
     {QStringLiteral("--frames"), QStringLiteral("1"), QStringLiteral("--stats-every"), QStringLiteral("0.2")},
     {{0, key(QStringLiteral("Next")), 4}}},
    {"PageUpGoesRound",
     {QStringLiteral("--frames"), QStringLiteral("1"), QStringLiteral("--stats-every"), QStringLiteral("0.2")},
     {{0, key(QStringLiteral("Prior")), 4}}},
    {"CycleTurnsByItself", {QStringLiteral("--cycle"), QStringLiteral("6"), QStringLiteral("--frames"),
                            QStringLiteral("1")}, {}},
};
INSTANTIATE_TEST_SUITE_P(Wall, PageTest, testing::ValuesIn(pageCases),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Four tiles: Right and Down move the selection from the first to the
// fourth; Enter shows it alone, over the whole video area.
TEST(WallSelectionTest, ArrowsAndEnterShowTheSelectedTileAlone)
{
    ClipMaker maker;
    const QString shotPath = maker.path(QStringLiteral("alone.png"));
    // The keys once the four tiles have shown a picture; q ends the run and
    // writes the screenshot (--quit-after only ends a run whose keys were lost).
    const InteractiveRun run = runPlayerWith(
        flatClips(maker, {red, lime, blue, yellow})
            + QStringList{QStringLiteral("--loop"), QStringLiteral("--stats-every"), QStringLiteral("0.2"),
                          QStringLiteral("--quit-after"), QStringLiteral("60"), QStringLiteral("--screenshot"),
                          shotPath},
        {{0, key(QStringLiteral("Right")), 4},
         {100, key(QStringLiteral("Down"))},
         {100, key(QStringLiteral("Return"))},
         {500, key(QStringLiteral("q"))}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    expectColourAt(shot, shot.rect().center(), yellow, "the middle");
    expectColourAt(shot, QPoint(shot.width() / 10, shot.height() / 10), yellow, "near the top left");
}

// Space pauses the file tile for 2 s; the live tile beside it goes on.
TEST(WallPauseTest, SpacePausesTheFilesAndTheLiveTilesGoOn)
{
    ClipMaker maker;
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    LiveSender sender(port, QStringLiteral("red"));
    ASSERT_TRUE(sender.started());
    const InteractiveRun run = runPlayerWith(
        {QStringLiteral("tcp://127.0.0.1:%1").arg(port), flatClips(maker, {lime}).first(), QStringLiteral("--loop"),
         QStringLiteral("--stats-every"), QStringLiteral("0.2"), QStringLiteral("--quit-after"), QStringLiteral("60"),
         QStringLiteral("--stats")},
        {{500, key(QStringLiteral("space")), 2},
         {200, title},
         {1800, key(QStringLiteral("space"))},
         {200, title},
         {500, key(QStringLiteral("q"))}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QString live = tileStatsLine(run.result.standardOutput, 1);
    const QString file = tileStatsLine(run.result.standardOutput, 2);
    // What each tile went through: a paced file by its clock, a live tile as
    // its pictures came. 2 s paused: about 50 pictures fewer in the file tile.
    EXPECT_GT(picturesThrough(live), picturesThrough(file) + 15) << file.toStdString() << "\n" << live.toStdString();
    ASSERT_EQ(run.actionOutputs.size(), 5);
    EXPECT_TRUE(run.actionOutputs[1].contains(QLatin1String("paused"))) << run.actionOutputs[1].toStdString();
    EXPECT_FALSE(run.actionOutputs[3].contains(QLatin1String("paused"))) << run.actionOutputs[3].toStdString();
}

struct SnapshotCase
{
    const char* name;
    std::vector<Named> inputs;
    QStringList keys;
    Named expected;
    const char* suffix; // of the file name
};

class SnapshotTest : public testing::TestWithParam<SnapshotCase>
{
};

// s writes the picture (on a wall, the selected tile's) to the current
// folder under a name of the moment, and says where.
TEST_P(SnapshotTest, WritesThePictureHereAndSaysWhere)
{
    const SnapshotCase& snapshotCase = GetParam();
    ClipMaker maker;
    const QTemporaryDir here;
    QList<UserAction> actions;
    for (const QString& name : snapshotCase.keys)
        actions << UserAction{actions.isEmpty() ? 1500 : 100, key(name)};
    // q ends the run once the keys are in; --quit-after only a run whose keys were lost.
    actions << UserAction{100, key(QStringLiteral("q"))};
    const InteractiveRun run = runPlayerWith(
        flatClips(maker, snapshotCase.inputs)
            + QStringList{QStringLiteral("--loop"), QStringLiteral("--quit-after"), QStringLiteral("60")},
        actions, here.path());
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^snapshot written to (.+)$"), QRegularExpression::MultilineOption)
            .match(run.result.standardOutput);
    ASSERT_TRUE(said.hasMatch()) << run.result.standardOutput.toStdString();
    const QFileInfo written(said.captured(1));
    EXPECT_EQ(written.absolutePath(), QFileInfo(here.path()).canonicalFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^openglwidget_player-\\d{8}-\\d{6}-\\d{3}%1\\.png$")
                                       .arg(QLatin1String(snapshotCase.suffix)))
                    .match(written.fileName())
                    .hasMatch())
        << written.fileName().toStdString();
    const QImage shot(written.filePath());
    ASSERT_FALSE(shot.isNull());
    expectColourAt(shot, shot.rect().center(), snapshotCase.expected, "the middle");
}

const SnapshotCase snapshotCases[] = {
    {"OneInput", {red}, {QStringLiteral("s")}, red, ""},
    {"SelectedTile", {red, lime, blue, yellow}, {QStringLiteral("Right"), QStringLiteral("s")}, lime, "-tile2"},
};
INSTANTIATE_TEST_SUITE_P(Player, SnapshotTest, testing::ValuesIn(snapshotCases),
                         [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

struct LabelCase
{
    const char* name;
    bool labelsFlag;
    bool pressL;
    bool labelShown;
};

class LabelTest : public testing::TestWithParam<LabelCase>
{
};

// The name sits on a dark box in the tile's top left corner.
TEST_P(LabelTest, TheNameShowsInTheCornerAsAsked)
{
    const LabelCase& labelCase = GetParam();
    ClipMaker maker;
    const QString shotPath = maker.path(QStringLiteral("labels.png"));
    // Four tiles of 16:9 cells: the corner is the picture's, not a bar's. The
    // run ends after 2 s of pictures (not of wall time, which a loaded
    // machine's start-up takes its share of), long after the key.
    QStringList arguments = flatClips(maker, {red, lime, blue, yellow})
        + QStringList{QStringLiteral("--loop"), QStringLiteral("--frames"), QStringLiteral("50"),
                      QStringLiteral("--screenshot"), shotPath};
    if (labelCase.labelsFlag)
        arguments << QStringLiteral("--labels");
    QList<UserAction> actions;
    if (labelCase.pressL)
        actions << UserAction{100, key(QStringLiteral("l"))};
    const InteractiveRun run = runPlayerWith(arguments, actions);
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    // Inside the box, clear of its text; the selection's frame is thinner than this.
    const QRect second = wallCell(shot.size(), {2, 2}, 1);
    const QColor corner = shot.pixelColor(second.topLeft() + QPoint(8, 8));
    if (labelCase.labelShown)
        EXPECT_LT(corner.green(), 128) << describe(corner);
    else
        EXPECT_LE(channelDistance(corner, lime.rgb), flatTolerance) << describe(corner);
}

const LabelCase labelCases[] = {
    {"Flag", true, false, true},
    {"FlagThenL", true, true, false},
    {"L", false, true, true},
    {"Neither", false, false, false},
};
INSTANTIATE_TEST_SUITE_P(Wall, LabelTest, testing::ValuesIn(labelCases),
                         [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// A sender stops after 75 pictures (3 s): by the end, 10 s after the start,
// its last picture is dimmed under the trouble, so that it does not pass for
// a live one. The dimming follows the loss within a second; the rest is
// room for a loaded machine's start-up.
TEST(StalePictureTest, ALostStreamsLastPictureIsDimmed)
{
    ClipMaker maker;
    const QString shotPath = maker.path(QStringLiteral("stale.png"));
    const ProcessResult result = runPlayerWithSender(
        {QStringLiteral("URL"), QStringLiteral("--quit-after"), QStringLiteral("10"), QStringLiteral("--screenshot"),
         shotPath},
        {{QStringLiteral("red"), 75}, {{}, 0}});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    const QColor middle = shot.pixelColor(shot.rect().center());
    EXPECT_GT(middle.red(), 60) << describe(middle);
    EXPECT_LT(middle.red(), 160) << describe(middle);
    EXPECT_LT(std::max(middle.green(), middle.blue()), 40) << describe(middle);
}

} // namespace
