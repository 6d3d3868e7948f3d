/*
 * Finds the X connection Qt draws through and uses it to wait until painted output has been
 * processed. repaintGL() chains three waits, for the widget's swap, for its GL queue and for the
 * server, while roundTrip() does the last alone for painting without GL.
 */
#include "FrameArrival.h"

#include <QEventLoop>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>

#include <GL/glx.h>
#include <X11/Xlib.h>

FrameArrival::FrameArrival(_XDisplay* display)
    : m_display(display)
{
}

// Qt's GLX integration makes its contexts current on the Xlib display that
// wraps Qt's xcb connection, so GLX hands that display back.
FrameArrival FrameArrival::forQt()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.create();
    context.makeCurrent(&surface);
    // Needs a current context: without one GLX has no current display to return.
    Display* display = glXGetCurrentDisplay();
    context.doneCurrent();
    return FrameArrival(display);
}

bool FrameArrival::repaintGL(QOpenGLWidget* widget) const
{
    constexpr int swapTimeoutMs = 1000;
    QEventLoop loop;
    // Connected before update() is called, so the swap it leads to cannot be missed.
    const QMetaObject::Connection swapped =
        QObject::connect(widget, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    // Exit code 1 tells a timeout from the 0 that quit() gives on a swap.
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    timeout.start(swapTimeoutMs);
    widget->update();
    const bool swappedInTime = loop.exec() == 0;
    QObject::disconnect(swapped);

    widget->makeCurrent();
    widget->context()->functions()->glFinish();
    widget->doneCurrent();
    roundTrip();
    return swappedInTime;
}

void FrameArrival::roundTrip() const
{
    // False leaves events already received in the queue, so Qt still gets to handle them.
    XSync(m_display, False);
}
