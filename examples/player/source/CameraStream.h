#pragma once

#include <QString>

// The two streams a camera may serve: its main one, and a smaller one for
// multi-view (a sub-stream).
enum class CameraStream { Main, Sub };

CameraStream otherStream(CameraStream stream);
// "main stream", "sub-stream": for a tile and for stderr.
QString cameraStreamLabel(CameraStream stream);
// "main", "sub": for --stats.
QString cameraStreamKey(CameraStream stream);
