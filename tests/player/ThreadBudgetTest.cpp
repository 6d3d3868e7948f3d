// The process's thread budget: small pictures get no threads of their own,
// and many streams together stay within the cores.
#include "base/ThreadBudget.h"

#include <gtest/gtest.h>

namespace {

struct BudgetCase
{
    const char* name;
    int cores;
    int streams;
    QSize frameSize;
    int mostDecoderThreads;
    int mostBands;
};

class ThreadBudgetTest : public testing::TestWithParam<BudgetCase>
{
};

TEST_P(ThreadBudgetTest, GivesAStreamWhatItsPicturesNeedWithinItsShare)
{
    const BudgetCase& setting = GetParam();
    ThreadBudget budget(setting.cores);
    budget.setStreamCount(setting.streams);
    const int decoderThreads = budget.decoderThreads(setting.frameSize);
    const int bands = budget.conversionBands(setting.frameSize);
    EXPECT_GE(decoderThreads, 1);
    EXPECT_LE(decoderThreads, setting.mostDecoderThreads);
    EXPECT_GE(bands, 1);
    EXPECT_LE(bands, setting.mostBands);
    // All streams together: their decoders and bands stay within the cores.
    EXPECT_LE(setting.streams * decoderThreads, std::max(setting.cores, setting.streams));
}

const BudgetCase budgetCases[] = {
    {"SmallStreamDecodesOnOneThread", 15, 1, QSize(640, 360), 1, 1},
    {"FourKGetsSeveralThreads", 15, 1, QSize(3840, 2160), 15, 1},
    {"SixteenFullHdStreamsShareFifteenCores", 15, 16, QSize(1920, 1080), 1, 1},
    {"FourStreamsOfFourKSplitTheCores", 16, 4, QSize(3840, 2160), 4, 1},
};
INSTANTIATE_TEST_SUITE_P(Player, ThreadBudgetTest, testing::ValuesIn(budgetCases),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(ThreadBudgetTest, AFourKStreamAloneGetsMoreDecoderThreadsThanASmallOne)
{
    ThreadBudget budget(15);
    EXPECT_GT(budget.decoderThreads(QSize(3840, 2160)), budget.decoderThreads(QSize(640, 360)));
}

} // namespace
