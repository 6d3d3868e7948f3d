#pragma once

#include "convert/PushPath.h"

#include <OpenGLWidget/Image_YUV420P.h>

#include <QImage>
#include <QString>

// One picture ready for the widget. Its buffers belong to it (implicitly shared
// QByteArray / QImage): nothing the converter does later writes into them, so it
// may be handed to the GUI thread while the converter makes the next one.
struct ConvertedFrame
{
    PushPath path = PushPath::Yuv420; // which refresh call takes it
    Image_YUV420P yuv; // path Yuv420: tight planes, full-range BT.601; Y w*h, U and V ((w+1)/2)*((h+1)/2)
    QImage rgba;       // path Rgba: Format_RGBA8888 (or another format the widget takes)
    QString route;     // how it was made, for the status line and --stats, e.g. "yuv copy", "rgba swscale"

    bool isNull() const { return path == PushPath::Yuv420 ? !yuv.isValid() : rgba.isNull(); }
    QSize size() const { return path == PushPath::Yuv420 ? QSize(yuv.width, yuv.height) : rgba.size(); }
};
