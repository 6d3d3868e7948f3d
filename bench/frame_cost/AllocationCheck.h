#pragma once

#include <QSize>
#include <QString>
#include <QVector>

class FrameArrival;

// Heap allocations per steady-state frame in the library's paths, counted on
// the GUI thread, after warm-up frames, around each exported refresh call
// alone and around the widget's paint event alone (makeCurrent and paintGL;
// Qt's composition into the window comes after it).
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

    // One library path: a refresh call and the paint that shows its frame.
    struct Path
    {
        QString frames;
        PerFrame refresh;
        PerFrame paint;
    };

    // YUV first, then one per RGBA image format.
    QVector<Path> library;
    // The reference technique's upload (three glTexSubImage2D), for what the
    // GL driver allocates below any upload.
    PerFrame referenceUpload;
    // The whole repaint and wait after each YUV refresh: Qt's composition
    // and the GL driver around the paint.
    PerFrame repaint;
    // Allocations the counter saw for one operator new and one QByteArray
    // made on purpose: 2 when the hook works.
    int hookSelfTest = 0;

    static AllocationCheck run(QSize size, int frames, const FrameArrival& arrival);
};
