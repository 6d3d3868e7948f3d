#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include "GLShader/Logging.h"
#include "GLWidget/PlayerGLWidget.h"

#include <QImage>

QWidget* createOpenGLWidget(QWidget* parent)
{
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
    if (!yuvData || !yuvData->isValid()) {
        OGW_WARN("refreshYUV420Image: yuvData is nullptr or invalid");
        return;
    }
    player->showOneYUV420Image(*yuvData);
}
