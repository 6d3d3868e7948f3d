#pragma once

#include <QSize>

class FrameArrival;

// Heap allocations per steady-state frame in the library's YUV path, counted
// on the GUI thread around refreshYUV420Image alone, after warm-up frames.
struct AllocationCheck
{
    // Per frame, by the code that asked for them.
    struct PerFrame
    {
        double total = 0;
        double program = 0;
        double qt = 0;
        double glDriver = 0;
    };

    PerFrame refresh;
    // The reference technique's upload (three glTexSubImage2D), for what the
    // GL driver allocates below any upload.
    PerFrame referenceUpload;
    // The repaint and wait after each refresh, counted apart: Qt's
    // composition and the GL driver, not the library's upload.
    PerFrame repaint;
    // Allocations the counter saw for one operator new and one QByteArray
    // made on purpose: 2 when the hook works.
    int hookSelfTest = 0;

    static AllocationCheck run(QSize size, int frames, const FrameArrival& arrival);
};
