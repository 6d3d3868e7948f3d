#pragma once

#include "BufferView.h"

#include <QImage>

// An H x W x 4 (RGBA) or H x W x 3 (RGB) array of bytes, any strides.
struct RgbaArray
{
    const char* data = nullptr;
    Py_ssize_t height = 0;
    Py_ssize_t width = 0;
    Py_ssize_t channels = 0;
    Py_ssize_t strides[3] = {};
};

// False with TypeError (not an image's shape) or ValueError (empty) set.
bool describeRgbaArray(const BufferView& buffer, RgbaArray& array);

// The array as an image: over its own memory when its pixels are packed
// within rows going down, else one packed copy. Needs no GIL.
QImage rgbaImage(const RgbaArray& array);
