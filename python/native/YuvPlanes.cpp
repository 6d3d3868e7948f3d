/*
 * Turns a caller's buffer into one plane's packed bytes: describePlane records the layout,
 * planeHolds compares it with the size needed, and planeBytes yields the samples, copying only
 * when the rows are not already adjacent. planeBytes checks no bounds, so planeHolds must have
 * accepted the same plane and size first. The buffer's memory is borrowed throughout and must
 * outlive the result.
 */
#include "YuvPlanes.h"

#include <cstring>

bool describePlane(const BufferView& buffer, const char* name, PlaneSource& plane)
{
    plane.name = name;
    plane.data = buffer.data();
    // With at most one element the stride is never used to step, so any value passes.
    if (buffer.dimensions() == 1 && (buffer.stride(0) == 1 || buffer.extent(0) <= 1)) {
        plane.flat = true;
        plane.length = buffer.extent(0);
        return true;
    }
    if (buffer.dimensions() == 2 && (buffer.stride(1) == 1 || buffer.extent(1) <= 1)) {
        plane.flat = false;
        plane.rows = buffer.extent(0);
        plane.columns = buffer.extent(1);
        plane.rowStride = buffer.stride(0);
        return true;
    }
    PyErr_Format(PyExc_TypeError,
                 "plane %s must be 1-D and packed, or 2-D with adjacent bytes in each row (got %d dimensions)", name,
                 buffer.dimensions());
    return false;
}

bool planeHolds(const PlaneSource& plane, PlaneSize size)
{
    if (plane.flat)
        return plane.length >= size.bytes();
    return plane.rows >= size.rows && plane.columns >= size.columns;
}

void raisePlaneTooShort(const PlaneSource& plane, PlaneSize size, int width, int height)
{
    if (plane.flat)
        PyErr_Format(PyExc_ValueError, "plane %s holds %zd bytes; a %dx%d frame needs %zd", plane.name, plane.length,
                     width, height, size.bytes());
    else
        PyErr_Format(PyExc_ValueError, "plane %s holds %zd rows of %zd bytes; a %dx%d frame needs %zd rows of %zd",
                     plane.name, plane.rows, plane.columns, width, height, size.rows, size.columns);
}

QByteArray planeBytes(const PlaneSource& plane, PlaneSize size, std::vector<char>& scratch)
{
    // A single row has no gap to skip, whatever its stride.
    const bool packed = plane.flat || plane.rows == 1 || plane.rowStride == size.columns;
    if (packed)
        return QByteArray::fromRawData(plane.data, int(size.bytes()));
    scratch.resize(size_t(size.bytes()));
    // With 4 columns, 2 rows and a stride of 6, source offsets 0 and 6 land at 0 and 4; a negative
    // stride walks back from the first row.
    for (Py_ssize_t row = 0; row < size.rows; ++row)
        std::memcpy(scratch.data() + row * size.columns, plane.data + row * plane.rowStride, size_t(size.columns));
    return QByteArray::fromRawData(scratch.data(), int(size.bytes()));
}
