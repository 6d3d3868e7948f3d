/*
 * Sets the palette's Window colour, which Qt then fills in before the widget paints.
 */
#include "tile/BlackBackground.h"

#include <QPalette>
#include <QWidget>

void paintBlack(QWidget* widget)
{
    QPalette black = widget->palette();
    black.setColor(QPalette::Window, Qt::black);
    widget->setPalette(black);
    widget->setAutoFillBackground(true);
}
