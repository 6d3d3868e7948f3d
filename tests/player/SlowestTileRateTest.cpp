// The slowest tile's rate between two of the wall's total lines: only tiles
// that played at both count, so that a camera that is down and says so does
// not pass for a tile the machine starves.
#include "playback/SlowestTileRate.h"

#include <gtest/gtest.h>

namespace {

TEST(SlowestTileRateTest, TheFirstSampleHasNoInterval)
{
    SlowestTileRate rate;
    EXPECT_EQ(rate.sample({{100, true}}, 4.0), -1.0);
}

struct IntervalCase
{
    const char* name;
    std::vector<TileSample> before; // at 10 s
    std::vector<TileSample> after;  // at 12 s
    double expected;
};

class SlowestTileRateIntervalTest : public testing::TestWithParam<IntervalCase>
{
};

TEST_P(SlowestTileRateIntervalTest, CountsTilesThatPlayedThroughout)
{
    SlowestTileRate rate;
    rate.sample(GetParam().before, 10.0);
    EXPECT_DOUBLE_EQ(rate.sample(GetParam().after, 12.0), GetParam().expected);
}

const IntervalCase intervalCases[] = {
    {"TheSlowestOfThosePlaying", {{0, true}, {10, true}}, {{50, true}, {14, true}}, 2.0},
    {"AStarvedTileCounts", {{0, true}, {10, true}}, {{50, true}, {10, true}}, 0.0},
    {"DownAtTheEndIsLeftOut", {{0, true}, {10, true}}, {{50, true}, {10, false}}, 25.0},
    {"DownAtTheStartIsLeftOut", {{0, true}, {10, false}}, {{50, true}, {12, true}}, 25.0},
    {"NonePlayedThroughout", {{0, false}}, {{0, false}}, -1.0},
};
INSTANTIATE_TEST_SUITE_P(Wall, SlowestTileRateIntervalTest, testing::ValuesIn(intervalCases),
                         [](const testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

} // namespace
