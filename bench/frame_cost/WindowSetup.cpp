/*
 * Shows a widget at a fixed size in the screen's corner, warning on stderr but carrying on if it
 * is never exposed.
 */
#include "WindowSetup.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace WindowSetup {

void showAtSize(QWidget* widget, QSize size)
{
    widget->setFixedSize(size);
    widget->move(0, 0);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        std::fprintf(stderr, "window of %dx%d was not exposed; its frames may not be drawn\n", size.width(),
                     size.height());
    // Runs events still queued after the exposure.
    QCoreApplication::processEvents();
}

} // namespace WindowSetup
