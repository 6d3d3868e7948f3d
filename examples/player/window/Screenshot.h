#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QOpenGLWidget;
class QWidget;

// What `area` (or one of `videos` itself) shows, each of `videos` that is visible in it drawn from its GL
// framebuffer (QWidget::grab() does not see into one) on black, the colour of
// the bars around the pictures, with the widgets stacked over each picture.
QImage screenshotOf(const QWidget* area, const QList<QOpenGLWidget*>& videos);
// Writes screenshotOf(area, videos) to `path` as PNG: empty on success, else the one line that says why not.
QString writeScreenshot(const QWidget* area, const QList<QOpenGLWidget*>& videos, const QString& path);
