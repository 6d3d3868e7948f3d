#pragma once

#include <QSize>

class FrameArrival;

// Heap allocations per steady-state frame in the library's YUV path, counted
// on the GUI thread around refreshYUV420Image alone, after warm-up frames.
struct AllocationCheck
{
    double perRefresh = 0;
    // The repaint and wait that follow, counted apart for comparison: Qt's
    // composition and the GL driver, not the library's upload.
    double perRepaint = 0;
    // Allocations the counter saw for one operator new and one QByteArray
    // made on purpose: 2 when the hook works.
    int hookSelfTest = 0;

    static AllocationCheck run(QSize size, int frames, const FrameArrival& arrival);
};
