/*
 * Paints each visible video and then what is stacked over it into one image, which
 * writeScreenshot() saves.
 */
#include "window/Screenshot.h"

#include <QOpenGLWidget>
#include <QPainter>

QImage screenshotOf(const QWidget* area, const QList<QOpenGLWidget*>& videos)
{
    QImage shot(area->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QOpenGLWidget* video : videos) {
        // mapTo() below needs `area` to be the video itself or an ancestor of it.
        if (!video || !video->isVisible() || (video != area && !area->isAncestorOf(video)))
            continue;
        // The image has the area's logical size, so at a pixel ratio of 2 the framebuffer is
        // scaled to half.
        painter.drawImage(QRect(video->mapTo(area, QPoint(0, 0)), video->size()), video->grabFramebuffer());
        if (video == area)
            continue;
        // What is stacked over the picture (a tile's name, its trouble) is drawn over it.
        const QObjectList& siblings = video->parentWidget()->children();
        // Qt keeps children in stacking order, so those after the video lie above it.
        for (int i = int(siblings.indexOf(video)) + 1; i < int(siblings.size()); ++i) {
            auto* overlay = qobject_cast<QWidget*>(siblings[i]);
            // Without DrawWindowBackground an overlay's background does not cover the picture.
            if (overlay && overlay->isVisible())
                overlay->render(&painter, overlay->mapTo(area, QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
        }
    }
    return shot;
}

QString writeScreenshot(const QWidget* area, const QList<QOpenGLWidget*>& videos, const QString& path)
{
    if (screenshotOf(area, videos).save(path, "PNG"))
        return {};
    return QStringLiteral("cannot write '%1'").arg(path);
}
