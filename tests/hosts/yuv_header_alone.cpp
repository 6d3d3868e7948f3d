// The frame record's header must stand on its own.
#include <OpenGLWidget/Image_YUV420P.h>

Image_YUV420P makeFrame(int width, int height, char y, char u, char v)
{
    Image_YUV420P frame;
    frame.width = width;
    frame.height = height;
    frame.yData = QByteArray(width * height, y);
    frame.uData = QByteArray((width / 2) * (height / 2), u);
    frame.vData = QByteArray((width / 2) * (height / 2), v);
    return frame;
}
