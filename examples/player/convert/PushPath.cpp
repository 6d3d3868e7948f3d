#include "convert/PushPath.h"

QString pushPathName(PushPath path)
{
    return path == PushPath::Yuv420 ? QStringLiteral("YUV 4:2:0") : QStringLiteral("RGBA");
}
