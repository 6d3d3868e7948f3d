#pragma once

#include "BufferView.h"

#include <QByteArray>

#include <vector>

// One plane as the caller handed it: a packed run of bytes (1-D) or rows
// with a stride (2-D, as PyAV and OpenCV hand out views of padded rows).
struct PlaneSource
{
    const char* name = "";
    const char* data = nullptr;
    bool flat = true;
    Py_ssize_t length = 0;     // flat
    Py_ssize_t rows = 0;       // 2-D
    Py_ssize_t columns = 0;    // 2-D
    Py_ssize_t rowStride = 0;  // 2-D, in bytes; may be negative
};

// Samples of one plane in the record: `columns` bytes by `rows`, packed.
struct PlaneSize
{
    Py_ssize_t columns = 0;
    Py_ssize_t rows = 0;
    Py_ssize_t bytes() const { return columns * rows; }
};

// Reads the layout of an acquired buffer; false, with a TypeError, for a
// layout no plane has (3-D, or bytes within a row that are not adjacent).
bool describePlane(const BufferView& buffer, const char* name, PlaneSource& plane);

bool planeHolds(const PlaneSource& plane, PlaneSize size);

// Sets a ValueError naming the plane, what it holds and what `size` needs.
void raisePlaneTooShort(const PlaneSource& plane, PlaneSize size, int width, int height);

// The plane's first `size` samples as the record takes them: the caller's
// memory itself when it is already packed that way, else packed into
// `scratch`, which is kept from frame to frame rather than allocated for
// each and must outlive the record's use. Needs no GIL.
QByteArray planeBytes(const PlaneSource& plane, PlaneSize size, std::vector<char>& scratch);
