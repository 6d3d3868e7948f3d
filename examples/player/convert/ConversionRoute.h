#pragma once

#include "convert/PushPath.h"

#include <QString>

struct AVFrame;

// How a decoded picture becomes what the widget takes.
enum class ConversionRoute {
    YuvCopy,     // full-range BT.601 4:2:0: planes repacked as they are
    YuvRange,    // limited-range BT.601 4:2:0: planes repacked through a range table
    YuvMatrix,   // 8-bit 4:2:0 of another matrix (BT.709...): converted to BT.601 through tables
    YuvSwscale,  // anything else to full-range BT.601 4:2:0 by libswscale
    RgbaSwscale, // anything to RGBA by libswscale
};

// The cheapest correct route for `frame` on the path asked for. The YUV path
// needs at least one whole 2x2 chroma block; `tooSmallForYuv` tells when a
// forced YUV path had to give way to RGBA for that reason.
ConversionRoute chooseRoute(const AVFrame& frame, PathChoice choice, bool* tooSmallForYuv);
QString routeName(ConversionRoute route);
// Whether the source's range is full (JPEG) rather than limited.
bool isFullRange(const AVFrame& frame);
PushPath pushPathOf(ConversionRoute route);
