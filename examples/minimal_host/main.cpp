// The smallest host: one window, one widget, one RGBA frame and one YUV frame.
// With --screenshot FILE it writes what the widget shows to FILE and exits.
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

QImage makeGradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(0.5, Qt::green);
    gradient.setColorAt(1.0, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), height / 10));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("OpenGLWidget"));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // The widget needs a 3.3 core context; a host asks for it before QApplication exists.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shotIndex = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shotIndex > 0 && shotIndex + 1 < args.size() ? args.at(shotIndex + 1) : QString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("OpenGLWidget minimal host"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* video = createOpenGLWidget(&window);
    layout->addWidget(video);
    window.resize(640, 360);
    window.show();

    // Frames are accepted once the widget has its context, i.e. after it was shown.
    QTimer::singleShot(0, &window, [&] {
        QImage frame = makeGradient(640, 360);
        refreshRGBAImage(video, frame);
        if (screenshot.isEmpty())
            return;
        const QImage shown = static_cast<QOpenGLWidget*>(video)->grabFramebuffer();
        const bool saved = shown.save(screenshot);
        std::fprintf(stderr, saved ? "screenshot written to %s\n" : "could not write %s\n",
                     qPrintable(screenshot));
        destroyOpenGLWidget(video);
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
