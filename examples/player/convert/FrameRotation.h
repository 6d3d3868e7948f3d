#pragma once

#include "convert/BufferPool.h"
#include "convert/ConvertedFrame.h"

// Turns a converted picture clockwise by 90, 180 or 270 degrees on the CPU
// (0 leaves it alone): the widget shows whatever it is given stretched to
// itself, so a host that wants a rotated source upright must turn the planes.
// The result gets buffers from `pool`; the old ones stay valid for other holders.
bool rotateClockwise(ConvertedFrame& frame, int degrees, BufferPool& pool);
