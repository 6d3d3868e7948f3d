/*
 * Builds small frames and images whose sizes cycle with an index, reads the process's resident
 * memory, and waits for a widget's renderers to appear. HostContextGuard brackets a library call
 * with makeCurrent() and checkStillCurrent(), tallying by name those that changed the context.
 */
#include "StressSupport.h"

#include "GLWidget/PlayerGLWidget.h"
#include "TestAccess.h"

#include <QColor>
#include <QOpenGLContext>
#include <QTest>

#include <fstream>
#include <unistd.h>

Image_YUV420P yuvFrame(QSize size, char luma)
{
    Image_YUV420P frame;
    frame.width = size.width();
    frame.height = size.height();
    // Each half rounds down, so a 33x25 frame gets 16 * 12 = 192 bytes per chroma plane.
    const int chroma = (size.width() / 2) * (size.height() / 2);
    frame.yData = QByteArray(size.width() * size.height(), luma);
    frame.uData = QByteArray(chroma, char(128));
    frame.vData = QByteArray(chroma, char(128));
    return frame;
}

QSize cycledSize(int i, QSize base)
{
    // Widths repeat every 7 steps and heights every 5, so the pair repeats after 35; base 32x24
    // with i = 8 gives 33x27.
    return QSize(base.width() + i % 7, base.height() + i % 5);
}

QImage cycledImage(int i, QColor colour)
{
    static const QImage::Format formats[] = { QImage::Format_RGBA8888, QImage::Format_ARGB32,
                                              QImage::Format_RGB888, QImage::Format_RGB32 };
    QImage image(cycledSize(i, QSize(8, 6)), formats[i % 4]);
    image.fill(colour);
    return image;
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0;
    std::size_t residentPages = 0;
    // Both counts are in pages; an unreadable file yields 0.
    statm >> totalPages >> residentPages;
    return residentPages * std::size_t(sysconf(_SC_PAGESIZE));
}

bool waitUntilInitialised(QWidget* widget)
{
    auto* player = static_cast<PlayerGLWidget*>(widget);
    return QTest::qWaitFor([player] { return PlayerGLWidgetTestAccess::rgba(*player) != nullptr; }, 5000);
}

HostContextGuard::HostContextGuard(QOpenGLContext* context, QSurface* surface)
    : m_context(context)
    , m_surface(surface)
{
}

void HostContextGuard::makeCurrent()
{
    m_context->makeCurrent(m_surface);
}

void HostContextGuard::checkStillCurrent(const char* what)
{
    ++m_callsChecked;
    if (QOpenGLContext::currentContext() != m_context)
        ++m_lost[what];
}
