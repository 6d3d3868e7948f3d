// Linked into the README's host example: once its event loop runs, checks
// that the display widget got a size and shows a frame rather than the clear
// colour, and ends the program with the verdict as its exit code.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QWidget* displayWidget()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (qstrcmp(widget->metaObject()->className(), "PlayerGLWidget") == 0)
            return widget;
    return nullptr;
}

bool showsAFrame()
{
    QWidget* widget = displayWidget();
    if (!widget) {
        std::fprintf(stderr, "no display widget was created\n");
        return false;
    }
    if (widget->size().isEmpty()) {
        std::fprintf(stderr, "the display widget is %dx%d\n", widget->width(), widget->height());
        return false;
    }
    // Renders the widget's framebuffer, as a screenshot of the window would.
    const QImage shown = widget->grab().toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    const QColor clear = QColor::fromRgbF(0.1, 0.3, 0.3);
    const int distance = std::abs(centre.red() - clear.red()) + std::abs(centre.green() - clear.green())
        + std::abs(centre.blue() - clear.blue());
    std::fprintf(stderr, "the centre shows (%d, %d, %d)\n", centre.red(), centre.green(), centre.blue());
    return distance > 6;
}

void checkOnceRunning()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(showsAFrame() ? 0 : 1); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkOnceRunning)
