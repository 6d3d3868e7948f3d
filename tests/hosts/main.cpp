// A host that knows the library only through its installed headers and the
// four functions: shows the widget, pushes one YUV and one RGBA frame, and
// checks each on screen. Exits non-zero, saying why, when a frame is not shown.
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

Image_YUV420P makeFrame(int width, int height, char y, char u, char v);

namespace {

constexpr int side = 64;

bool waitUntilExposed(QWidget& widget)
{
    const QDeadlineTimer deadline(10000);
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return !deadline.hasExpired();
}

bool near(QColor seen, QColor expected)
{
    const int tolerance = 8;
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
        && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

bool shows(QWidget& widget, QColor expected, const char* what)
{
    QApplication::processEvents();
    const QColor seen = widget.grab().toImage().pixelColor(side / 2, side / 2);
    if (near(seen, expected))
        return true;
    std::fprintf(stderr, "%s frame: centre pixel is %s, expected %s\n", what, qPrintable(seen.name()),
                 qPrintable(expected.name()));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);

    QWidget* widget = createOpenGLWidget(nullptr);
    widget->resize(side, side);
    widget->show();
    if (!waitUntilExposed(*widget)) {
        std::fprintf(stderr, "the widget was never exposed\n");
        return 1;
    }

    // Neutral chroma: the picture is the luma, as grey.
    const int luma = 200;
    Image_YUV420P grey = makeFrame(side, side, char(luma), char(128), char(128));
    refreshYUV420Image(widget, &grey);
    bool ok = shows(*widget, QColor(luma, luma, luma), "YUV");

    QImage red(side, side, QImage::Format_RGBA8888);
    red.fill(Qt::red);
    refreshRGBAImage(widget, red);
    ok = shows(*widget, Qt::red, "RGBA") && ok;

    destroyOpenGLWidget(widget);
    return ok ? 0 : 1;
}
