/*
 * Creates a widget through the library, shows it one YUV and one RGBA picture, destroys it, and
 * exits with 0 if the frame is valid.
 */
#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QImage>

Image_YUV420P makeFrame();

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget* widget = createOpenGLWidget(nullptr);
    Image_YUV420P frame = makeFrame();
    Image_YUV420P copy = frame;
    refreshYUV420Image(widget, &copy);
    QImage image(2, 2, QImage::Format_RGBA8888);
    refreshRGBAImage(widget, image);
    destroyOpenGLWidget(widget);
    return frame.isValid() ? 0 : 1;
}
