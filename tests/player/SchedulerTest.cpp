// The one timer of a window's playbacks: a wake-up may close a tile, its own
// or another that is due in the same pass, as the end of a run does.
#include "playback/PresentScheduler.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

constexpr double frameSeconds = 0.04;
// For a wake-up that must not come: a wait that ends with one due after it,
// on a later tick, so that whatever was to happen before has happened.
constexpr double laterMilliseconds = 120;

bool waitForAWakeUpLater(PresentScheduler& scheduler)
{
    bool woken = false;
    PresentTimer later(scheduler, [&] { woken = true; });
    later.start(laterMilliseconds, frameSeconds);
    return QTest::qWaitFor([&] { return woken; }, 20000);
}

// Two wake-ups due on the same tick; the first closes a tile's timer.
struct SchedulerCase
{
    const char* name;
    bool firstClosesItself; // or the second tile's
};

class SchedulerClosingTest : public testing::TestWithParam<SchedulerCase>
{
};

TEST_P(SchedulerClosingTest, AWakeUpThatClosesATileIsSafe)
{
    PresentScheduler scheduler(true);
    std::unique_ptr<PresentTimer> first;
    std::unique_ptr<PresentTimer> second;
    int firstWoken = 0;
    int secondWoken = 0;
    first = std::make_unique<PresentTimer>(scheduler, [&] {
        ++firstWoken;
        if (GetParam().firstClosesItself)
            first.reset();
        else
            second.reset();
    });
    second = std::make_unique<PresentTimer>(scheduler, [&] { ++secondWoken; });
    first->start(5, frameSeconds);
    second->start(5, frameSeconds);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstWoken > 0; }, 20000));
    // Let the scheduler go on with whatever else it collected.
    ASSERT_TRUE(waitForAWakeUpLater(scheduler));
    EXPECT_EQ(firstWoken, 1);
    // A closed tile is not woken; one still open is, once.
    EXPECT_EQ(secondWoken, GetParam().firstClosesItself ? 1 : 0);
}

const SchedulerCase schedulerCases[] = {
    {"ClosesAnotherDueWithIt", false},
    {"ClosesItsOwn", true},
};
INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerClosingTest, testing::ValuesIn(schedulerCases),
                         [](const testing::TestParamInfo<SchedulerCase>& info) { return std::string(info.param.name); });

// A wake-up that stops or restarts a later one of the same pass for later
// does not see it woken now.
TEST(SchedulerTest, AWakeUpThatPutsOffAnotherIsNotWokenForIt)
{
    PresentScheduler scheduler(true);
    int secondWoken = 0;
    PresentTimer second(scheduler, [&] { ++secondWoken; });
    bool firstWoken = false;
    PresentTimer first(scheduler, [&] {
        firstWoken = true;
        second.start(1000, frameSeconds);
    });
    first.start(5, frameSeconds);
    second.start(5, frameSeconds);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstWoken; }, 20000));
    ASSERT_TRUE(waitForAWakeUpLater(scheduler));
    EXPECT_EQ(secondWoken, 0);
    EXPECT_TRUE(second.isActive());
}

} // namespace
