// The queue the hand-off keeps its pictures in: first in, first out through
// any mix of pushes and takes, and its storage bounded by the most it held,
// also when it never runs empty (a live source's backlog).
#include "base/ReusingQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>

namespace {

// Counts the objects alive, moved-from ones included: what the queue stores.
struct Counted
{
    explicit Counted(int v, int* alive) : value(v), alive(alive) { ++*alive; }
    Counted(Counted&& other) noexcept : value(other.value), alive(other.alive) { ++*alive; }
    Counted& operator=(Counted&& other) noexcept
    {
        value = other.value;
        return *this;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*alive; }

    int value;
    int* alive;
};

struct Pattern
{
    int backlog; // pushed before the rounds, and so waiting throughout
    int pushesPerRound;
    int takesPerRound;
    int rounds;
};

class ReusingQueueTest : public testing::TestWithParam<Pattern>
{
};

TEST_P(ReusingQueueTest, KeepsOrderAndBoundsItsStorage)
{
    const Pattern& pattern = GetParam();
    int alive = 0;
    {
        ReusingQueue<Counted> queue;
        std::deque<int> expected;
        int next = 0;
        std::size_t mostWaiting = 0;
        int mostAlive = 0;
        const auto push = [&] {
            mostWaiting = std::max(mostWaiting, expected.size() + 1);
            queue.push_back(Counted(next, &alive));
            expected.push_back(next++);
            mostAlive = std::max(mostAlive, alive);
        };
        for (int i = 0; i < pattern.backlog; ++i)
            push();
        for (int round = 0; round < pattern.rounds; ++round) {
            for (int i = 0; i < pattern.pushesPerRound; ++i)
                push();
            for (int i = 0; i < pattern.takesPerRound && !expected.empty(); ++i) {
                ASSERT_FALSE(queue.empty());
                ASSERT_EQ(queue.front().value, expected.front());
                ASSERT_EQ(queue.back().value, expected.back());
                ASSERT_EQ(queue.take_front().value, expected.front());
                expected.pop_front();
            }
            ASSERT_EQ(queue.size(), expected.size());
            ASSERT_EQ(queue.empty(), expected.empty());
        }
        // Moved-from slots wait for reuse, but never more than the waiting ones.
        EXPECT_LE(mostAlive, int(2 * mostWaiting + 1));
        queue.clear();
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(alive, 0);
}

INSTANTIATE_TEST_SUITE_P(Patterns, ReusingQueueTest,
                         testing::Values(Pattern{0, 1, 1, 1000},     // one in, one out: a file
                                         Pattern{100, 1, 1, 10000},  // a live source 100 pictures behind
                                         Pattern{0, 2, 1, 500},      // a backlog that grows
                                         Pattern{0, 25, 5, 50},      // bursts faster than they are taken
                                         Pattern{0, 25, 25, 400}),   // bursts, each taken whole
                         [](const testing::TestParamInfo<Pattern>& info) {
                             const Pattern& p = info.param;
                             return "backlog" + std::to_string(p.backlog) + "_in" + std::to_string(p.pushesPerRound)
                                 + "_out" + std::to_string(p.takesPerRound);
                         });

} // namespace
