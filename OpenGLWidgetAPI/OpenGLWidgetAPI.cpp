/*
 * The entry points through which a host creates, feeds and deletes the display widget, each
 * holding it only as a plain QWidget pointer. Calls on an existing widget check it for null, then
 * for its real type, then for the calling thread, and the YUV call checks its frame last. A
 * refused call writes a log record and returns without touching the widget. What passes goes on to
 * PlayerGLWidget, which does the GL work.
 */
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include "GLShader/Logging.h"
#include "GLWidget/PlayerGLWidget.h"

#include <QApplication>
#include <QImage>
#include <QThread>

namespace {

// A widget's GL context can only be made current on the widget's own thread;
// from any other Qt aborts the process.
bool onWidgetThread(const QWidget* widget, const char* function)
{
    if (widget->thread() == QThread::currentThread())
        return true;
    OGW_ERROR("{}: called from another thread; it must be called on the widget's (GUI) thread", function);
    return false;
}

} // namespace

QWidget* createOpenGLWidget(QWidget* parent)
{
    // Qt aborts on a widget made without a QApplication, and one made on
    // another thread could never be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        OGW_ERROR("createOpenGLWidget: there is no QApplication; create one before any widget");
        return nullptr;
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        OGW_ERROR("createOpenGLWidget: called from another thread; it must be called on the GUI thread");
        return nullptr;
    }
    // With a parent, Qt deletes the widget along with it; without one, the caller has to call
    // destroyOpenGLWidget.
    return new PlayerGLWidget(parent);
}

void destroyOpenGLWidget(QWidget* widget)
{
    if (!widget) {
        OGW_ERROR("destroyOpenGLWidget: widget is nullptr");
        return;
    }
    auto* player = qobject_cast<PlayerGLWidget*>(widget);
    if (!player) {
        OGW_WARN("destroyOpenGLWidget: widget is not a PlayerGLWidget");
        return;
    }
    if (!onWidgetThread(player, "destroyOpenGLWidget"))
        return;
    // Deleting a child widget also takes it off its parent's list, so the parent does not delete
    // it a second time.
    delete player;
}

void refreshRGBAImage(QWidget* widget, QImage& image)
{
    if (!widget) {
        OGW_ERROR("refreshRGBAImage: widget is nullptr");
        return;
    }
    auto* player = qobject_cast<PlayerGLWidget*>(widget);
    if (!player) {
        OGW_WARN("refreshRGBAImage: widget is not a PlayerGLWidget");
        return;
    }
    if (!onWidgetThread(player, "refreshRGBAImage"))
        return;
    player->showOneRGBAImage(image);
}

void refreshYUV420Image(QWidget* widget, Image_YUV420P* yuvData)
{
    if (!widget) {
        OGW_ERROR("refreshYUV420Image: widget is nullptr");
        return;
    }
    auto* player = qobject_cast<PlayerGLWidget*>(widget);
    if (!player) {
        OGW_WARN("refreshYUV420Image: widget is not a PlayerGLWidget");
        return;
    }
    if (!onWidgetThread(player, "refreshYUV420Image"))
        return;
    // The null test has to come first, as isValid() is called through the pointer.
    if (!yuvData || !yuvData->isValid()) {
        OGW_WARN("refreshYUV420Image: yuvData is nullptr or invalid");
        return;
    }
    player->showOneYUV420Image(*yuvData);
}
