/*
 * Checks a byte buffer's shape, records its layout and turns it into a QImage, borrowing the
 * memory where QImage can address it and copying pixel by pixel otherwise.
 */
#include "RgbaArray.h"

#include <climits>
#include <cstring>

bool describeRgbaArray(const BufferView& buffer, RgbaArray& array)
{
    // The dimension count is tested first, since extent(2) exists only with three dimensions.
    if (buffer.dimensions() != 3 || (buffer.extent(2) != 3 && buffer.extent(2) != 4)) {
        PyErr_SetString(PyExc_TypeError, "image must be a QImage or a uint8 array of shape (height, width, 4) or (height, width, 3)");
        return false;
    }
    if (buffer.extent(0) == 0 || buffer.extent(1) == 0) {
        PyErr_Format(PyExc_ValueError, "image is empty (%zdx%zd)", buffer.extent(1), buffer.extent(0));
        return false;
    }
    // rgbaImage() narrows both sizes to int.
    if (buffer.extent(0) > INT_MAX || buffer.extent(1) > INT_MAX) {
        PyErr_Format(PyExc_ValueError, "image of %zdx%zd is too large", buffer.extent(1), buffer.extent(0));
        return false;
    }
    array.data = buffer.data();
    array.height = buffer.extent(0);
    array.width = buffer.extent(1);
    array.channels = buffer.extent(2);
    for (int dimension = 0; dimension < 3; ++dimension)
        array.strides[dimension] = buffer.stride(dimension);
    return true;
}

namespace {

bool packedRows(const RgbaArray& array)
{
    // Padding after a row is fine: 640 RGB pixels need 1920 bytes, and a stride of 2048 passes. A
    // vertically flipped array has a negative stride and is copied.
    return array.strides[2] == 1 && array.strides[1] == array.channels && array.strides[0] > 0 &&
           array.strides[0] >= array.width * array.channels && array.strides[0] <= INT_MAX;
}

} // namespace

// A borrowed image is valid only while the array's buffer stays acquired.
QImage rgbaImage(const RgbaArray& array)
{
    const QImage::Format format = array.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const auto* bytes = reinterpret_cast<const uchar*>(array.data);
    if (packedRows(array))
        return QImage(bytes, int(array.width), int(array.height), int(array.strides[0]), format);

    QImage image(int(array.width), int(array.height), format);
    if (image.isNull())
        return image;
    for (Py_ssize_t y = 0; y < array.height; ++y) {
        // Asked for row by row, because QImage pads its rows to 4 bytes: 3 RGB pixels take 9 bytes
        // in a row of 12.
        uchar* out = image.scanLine(int(y));
        const uchar* row = bytes + y * array.strides[0];
        for (Py_ssize_t x = 0; x < array.width; ++x)
            for (Py_ssize_t c = 0; c < array.channels; ++c)
                *out++ = row[x * array.strides[1] + c * array.strides[2]];
    }
    return image;
}
