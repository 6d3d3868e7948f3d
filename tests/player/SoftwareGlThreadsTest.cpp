// llvmpipe's thread count: the player's pick on machines of any size, and a
// user's LP_NUM_THREADS left as it is.
#include "base/SoftwareGlThreads.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

// LP_NUM_THREADS as the test found it, put back when it ends.
class ThreadsVariable
{
public:
    ThreadsVariable()
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
    }
    ~ThreadsVariable()
    {
        if (m_saved)
            qputenv(name, *m_saved);
        else
            qunsetenv(name);
    }
    ThreadsVariable(const ThreadsVariable&) = delete;
    ThreadsVariable& operator=(const ThreadsVariable&) = delete;

    static constexpr const char* name = "LP_NUM_THREADS";

private:
    std::optional<QByteArray> m_saved;
};

TEST(SoftwareGlThreadsTest, OneThreadPerCoreUpToEight)
{
    const struct
    {
        int cores;
        int threads;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {15, 8}, {64, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(softwareGlThreadsFor(c.cores), c.threads) << c.cores << " cores";
}

TEST(SoftwareGlThreadsTest, SetsTheVariableWhenTheUserHasNot)
{
    ThreadsVariable keep;
    for (const bool empty : {false, true}) {
        if (empty)
            qputenv(ThreadsVariable::name, QByteArray());
        else
            qunsetenv(ThreadsVariable::name);
        const SoftwareGlThreads picked = pickSoftwareGlThreads(15);
        EXPECT_TRUE(picked.picked) << empty;
        EXPECT_EQ(qgetenv(ThreadsVariable::name), QByteArray("8"));
        EXPECT_EQ(picked.statsLine().toStdString(), "software_gl lp_threads=8 set_by=player");
    }
}

TEST(SoftwareGlThreadsTest, LeavesTheUsersValue)
{
    ThreadsVariable keep;
    for (const QByteArray& own : {QByteArray("3"), QByteArray("0"), QByteArray("many")}) {
        qputenv(ThreadsVariable::name, own);
        const SoftwareGlThreads kept = pickSoftwareGlThreads(15);
        EXPECT_FALSE(kept.picked);
        EXPECT_EQ(qgetenv(ThreadsVariable::name), own);
        EXPECT_EQ(kept.statsLine().toStdString(), "software_gl lp_threads=" + own.toStdString() + " set_by=user");
    }
}

} // namespace
