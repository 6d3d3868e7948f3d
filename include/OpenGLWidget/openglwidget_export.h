#pragma once

// Only the four C functions leave the shared object; everything else is hidden.
#if defined(OPENGLWIDGET_BUILDING)
#define OPENGLWIDGET_EXPORT __attribute__((visibility("default")))
#else
#define OPENGLWIDGET_EXPORT
#endif
