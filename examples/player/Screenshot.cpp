/*
 * Paints each visible video inside the area, grabbed from its framebuffer, at its own place on
 * black. Videos outside the area are skipped, as mapTo needs an ancestor.
 */
#include "Screenshot.h"

#include <QOpenGLWidget>
#include <QPainter>

QImage screenshotOf(const QWidget* area, const QList<QOpenGLWidget*>& videos)
{
    QImage shot(area->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QOpenGLWidget* video : videos) {
        if (video && video->isVisible() && area->isAncestorOf(video))
            painter.drawImage(QRect(video->mapTo(area, QPoint(0, 0)), video->size()), video->grabFramebuffer());
    }
    return shot;
}
