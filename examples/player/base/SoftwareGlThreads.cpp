#include "base/SoftwareGlThreads.h"

#include <QtGlobal>

#include <algorithm>

namespace {

const char* const threadsVariable = "LP_NUM_THREADS";

} // namespace

int softwareGlThreadsFor(int cores)
{
    // 24 and 32 tiles of 640x360 on 15 cores dropped fewest at 8 of 4, 6,
    // 8, 10 and 15 threads, with a fifth less CPU than at 15.
    constexpr int mostSoftwareGlThreads = 8;
    return std::clamp(cores, 1, mostSoftwareGlThreads);
}

SoftwareGlThreads pickSoftwareGlThreads(int cores)
{
    // An empty value is none: llvmpipe would start one thread per core.
    if (!qEnvironmentVariableIsEmpty(threadsVariable))
        return {qgetenv(threadsVariable), false};
    const QByteArray threads = QByteArray::number(softwareGlThreadsFor(cores));
    qputenv(threadsVariable, threads);
    return {threads, true};
}

QString SoftwareGlThreads::statsLine() const
{
    return QStringLiteral("software_gl lp_threads=%1 set_by=%2")
        .arg(QString::fromLocal8Bit(threads))
        .arg(picked ? QStringLiteral("player") : QStringLiteral("user"));
}
