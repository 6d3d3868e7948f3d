#pragma once

#include <Python.h>

// A read-only, strided view of an object's buffer (bytes, bytearray,
// memoryview, numpy arrays, PyAV planes), released when it goes out of scope.
// It keeps the exporter's memory pinned, so the GIL may be released while
// the bytes are read.
class BufferView
{
public:
    BufferView() = default;
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    ~BufferView();

    // False, with a TypeError naming `what`, when `object` exports no buffer
    // or its items are not single bytes.
    bool acquire(PyObject* object, const char* what);

    const char* data() const { return static_cast<const char*>(m_view.buf); }
    int dimensions() const { return m_view.ndim; }
    Py_ssize_t extent(int dimension) const { return m_view.shape[dimension]; }
    Py_ssize_t stride(int dimension) const { return m_view.strides[dimension]; }

private:
    Py_buffer m_view{};
    bool m_acquired = false;
};
