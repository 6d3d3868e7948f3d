#include "GLFunctions.h"

#include <QOpenGLContext>

#include <atomic>

namespace GL33 {
namespace {

std::atomic<int> resolutions{0};

} // namespace

bool resolve(QOpenGLFunctions_3_3_Core& table)
{
    resolutions.fetch_add(1, std::memory_order_relaxed);
    // A table serves one context. Qt registers it with the context it is
    // resolved for and marks it unresolved when that context goes, so the
    // widget's table, resolved again for the context that replaces it, gets
    // that context's functions.
    return QOpenGLContext::currentContext() && table.initializeOpenGLFunctions();
}

int resolutionCount()
{
    return resolutions.load(std::memory_order_relaxed);
}

} // namespace GL33
