#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QSurfaceFormat format;                 // the widget needs OpenGL 3.3 core,
    format.setVersion(3, 3);               // asked for before QApplication exists
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* video = createOpenGLWidget(&window);
    layout->addWidget(video);
    window.resize(1280, 720);              // the widget has no size hint of its own
    window.show();                         // it gets its GL context here; frames are accepted from now on

    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(230, 120, 20));
    refreshRGBAImage(video, picture);      // any QImage format and row stride

    Image_YUV420P frame;                   // tightly packed planes, full-range BT.601
    frame.width = 1920;
    frame.height = 1080;
    frame.yData = QByteArray(1920 * 1080, char(90));
    frame.uData = QByteArray(960 * 540, char(100));
    frame.vData = QByteArray(960 * 540, char(180));
    refreshYUV420Image(video, &frame);     // uploaded before it returns; shown from now on

    const int result = app.exec();
    destroyOpenGLWidget(video);
    return result;
}
