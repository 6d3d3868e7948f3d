#pragma once

// The library's whole boundary: four C-linkage functions that take Qt types.
// Hosts must be built against the same Qt 5.15 as the library. All four must be
// called on the GUI thread, the thread that owns the widgets: a call from any
// other thread is refused with an error record and changes nothing.

#include <OpenGLWidget/Image_YUV420P.h>
#include <OpenGLWidget/openglwidget_export.h>

class QImage;
class QWidget;

extern "C" {

// Creates a display widget with `parent` (may be null). It has no GL context
// until it is first shown; frames pushed before that are dropped with a warning.
// The application's default QSurfaceFormat must ask for OpenGL 3.3 core.
// Returns null, with an error record, when there is no QApplication or when
// called off the GUI thread.
OPENGLWIDGET_EXPORT QWidget* createOpenGLWidget(QWidget* parent);

// Deletes a widget made by createOpenGLWidget() at once, releasing its GL
// objects in its own context; the caller's current context stays current.
// Null or foreign widgets are logged and ignored. The pointer must not be
// used afterwards.
OPENGLWIDGET_EXPORT void destroyOpenGLWidget(QWidget* widget);

// Uploads `image` (any QImage format, any row stride) before returning and
// schedules a repaint. The image is not modified or kept.
OPENGLWIDGET_EXPORT void refreshRGBAImage(QWidget* widget, QImage& image);

// Uploads the three planes of `yuvData` before returning and schedules a
// repaint; the host may refill or free the record as soon as this returns.
// Y must hold width * height bytes, U and V (width / 2) * (height / 2) each;
// for an odd size, U and V of exactly ((width + 1) / 2) * ((height + 1) / 2)
// bytes each (FFmpeg's layout) are read as rows of (width + 1) / 2 bytes.
OPENGLWIDGET_EXPORT void refreshYUV420Image(QWidget* widget, Image_YUV420P* yuvData);
}
