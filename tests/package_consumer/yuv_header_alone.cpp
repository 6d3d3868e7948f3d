// The frame record's header must stand on its own.
#include <OpenGLWidget/Image_YUV420P.h>

Image_YUV420P makeFrame()
{
    Image_YUV420P frame;
    frame.width = 2;
    frame.height = 2;
    frame.yData = QByteArray(4, char(16));
    frame.uData = QByteArray(1, char(128));
    frame.vData = QByteArray(1, char(128));
    return frame;
}
