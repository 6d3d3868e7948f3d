/*
 * Gives a stream's counterpart and its two texts by testing for Main alone; otherStream() applied
 * twice returns the stream it started from.
 */
#include "source/CameraStream.h"

CameraStream otherStream(CameraStream stream)
{
    return stream == CameraStream::Main ? CameraStream::Sub : CameraStream::Main;
}

QString cameraStreamLabel(CameraStream stream)
{
    return stream == CameraStream::Main ? QStringLiteral("main stream") : QStringLiteral("sub-stream");
}

QString cameraStreamKey(CameraStream stream)
{
    return stream == CameraStream::Main ? QStringLiteral("main") : QStringLiteral("sub");
}
