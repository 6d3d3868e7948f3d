#pragma once

struct _XDisplay;
class QOpenGLWidget;

// Waits until a frame painted through one X connection has reached the X
// server: a swap or an image put is only a request until the server answers a
// later round trip on the same connection.
class FrameArrival
{
public:
    explicit FrameArrival(_XDisplay* display);
    // Qt's own connection, the one its windows, backing stores and GLX swaps use.
    static FrameArrival forQt();

    // For a QOpenGLWidget: asks for a repaint and runs the event loop until
    // the widget's frame has been composed into its window and swapped
    // (frameSwapped), finishes the widget context's GL queue, then makes the
    // server round trip. False when no swap came within a second.
    bool repaintGL(QOpenGLWidget* widget) const;
    void roundTrip() const;

private:
    _XDisplay* m_display;
};
