#include "base/SoftwareGlThreads.h"

#include <QtGlobal>

#include <algorithm>

namespace {

const char* const threadsVariable = "LP_NUM_THREADS";

} // namespace

int softwareGlThreadsFor(int cores)
{
    // On 15 cores a wall of 32 640x360 tiles dropped a third as many
    // pictures at 8 threads as at 15; 6 did better on the wall but dropped
    // pictures of 1080p60 shown at its own size.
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
